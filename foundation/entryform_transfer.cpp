/*
 * Converts between the stored formats of entry-form transfer variables and field values: day
 * numbers and field dates, blank-padded character arrays and text, and scaled 64-bit integers and
 * doubles. It also checks integer kinds against their ranges. No function keeps state.
 */
#include "foundation/entryform_transfer.h"

#include <cmath>
#include <limits>

namespace foundation {

std::int32_t tagZuFeldDatum(std::uint16_t tag)
{
    if (tag == 0 || tag == 0xFFFF)
        return kKeinDatum;
    return std::int32_t(tag) + kFeldDatumOffset;
}

std::optional<std::uint16_t> feldDatumZuTag(std::int32_t feldDatum)
{
    if (feldDatum == kKeinDatum)
        return std::uint16_t(0);
    const std::int64_t tag = std::int64_t(feldDatum) - kFeldDatumOffset;
    // The subtraction runs in 64 bits, so a far-off feldDatum cannot wrap: 109574 gives day 1,
    // while 109572 gives -1 and is refused.
    if (tag < 0 || tag > kHoechsterTag)
        return std::nullopt;
    return std::uint16_t(tag);
}

QByteArray zeichenFeldZuText(const char *daten, int groesse)
{
    QByteArray text(daten, groesse);
    text.replace('\0', ' ');
    return text;
}

void textZuZeichenFeld(const QByteArray &text, char *daten, int groesse)
{
    // Longer text is cut and shorter text is padded with blanks: "AB" into 4 characters gives "AB
    // ".
    for (int i = 0; i < groesse; ++i)
        daten[i] = i < text.size() ? text[i] : ' ';
}

double skaliertZuDouble(std::int64_t wert, int skala) { return double(wert) / skala; }

std::optional<std::int64_t> doubleZuSkaliert(double wert, int skala)
{
    const double produkt = std::round(wert * skala);
    // 2^63 as a double; anything at or above it does not fit.
    constexpr double grenze = 9223372036854775808.0;
    // Example: 0.125 at scale 10000 gives 1250. Exactly -2^63 still passes.
    if (!std::isfinite(produkt) || produkt >= grenze || produkt < -grenze)
        return std::nullopt;
    return std::int64_t(produkt);
}

Bereich bereichDerArt(std::uint8_t art)
{
    switch (art) {
    case taWord:
        return {0, 0xFFFF};
    case taByte:
        return {0, 0xFF};
    case taInteger:
    case taRadioGroup:
    case taComboBox:
        return {std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()};
    case taLongInt:
    case taZeit:
        return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    default:
        // Every other kind gets the full 64-bit range, so passtInArt accepts any value for it.
        return {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
    }
}

std::optional<std::int64_t> passtInArt(std::int64_t wert, std::uint8_t art)
{
    const Bereich b = bereichDerArt(art);
    if (wert < b.lo || wert > b.hi)
        return std::nullopt;
    return wert;
}

} // namespace foundation
