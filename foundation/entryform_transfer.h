#pragma once
// The transfer list of the entry forms and the conversions between program
// variables and field values that need no widgets.

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

namespace foundation {

// Transfer kinds (the byte `Art` of a transfer record).
enum TransferArt : std::uint8_t {
    taNichts = 0,
    taReal = 1,          // 6-byte real (double with 6-byte precision)
    taString = 2,        // short string, ANSI
    taDatum = 3,         // day number
    taWord = 4,          // 16-bit unsigned
    taByte = 5,          // 8-bit unsigned
    taRoh = 6,           // raw bytes of the field
    taZeichenFeld = 7,   // array of characters without length byte
    taInteger = 8,       // 16-bit signed
    taBoolean = 9,       // Boolean in a boolean or yes/no entry field
    taNichts10 = 10,
    taLongInt = 11,      // 32-bit signed
    taCheckBox = 12,
    taRadioButton = 13,
    taZeit = 14,         // seconds of the day, 32-bit
    taRadioGroup = 15,   // 16-bit signed item index
    taDosText = 16,      // short string in the DOS code page, display only
    taRoh17 = 17,
    taHundertstel = 18,  // 64-bit signed hundredths
    taZehntausendstel = 19, // 64-bit signed ten-thousandths
    taComboBox = 20,     // 16-bit signed item index
    taStringKurz = 21,   // short string shown one character shorter
    taLangString = 22,   // QString
};

// One registered variable. The list keeps registration order.
struct TTransferEintrag {
    std::uint8_t Art = taNichts;
    std::uint16_t Id = 0;
    void *Daten = nullptr;
    std::int16_t Groesse = 0;
};
using TTransferListe = std::vector<TTransferEintrag>;

// Entry fields count dates from 1 January 1600; day numbers from 1900.
constexpr std::int32_t kFeldDatumOffset = 109573;
constexpr std::int32_t kKeinDatum = -1;
// Highest day number a date field may give back: 31 December 2078, the last
// valid day number.
constexpr std::int32_t kHoechsterTag = 0xFF62;

// 0 and 0xFFFF become "no date" (-1), any other day n becomes n + 109573.
std::int32_t tagZuFeldDatum(std::uint16_t tag);
// "No date" gives 0; other dates d give d - 109573. A date before 1900 or
// after the last day number gives nothing: the caller refuses it.
std::optional<std::uint16_t> feldDatumZuTag(std::int32_t feldDatum);

// Kind 7: the characters with each NUL as a blank.
QByteArray zeichenFeldZuText(const char *daten, int groesse);
// Kind 7 back: the text padded with blanks; its first groesse characters.
void textZuZeichenFeld(const QByteArray &text, char *daten, int groesse);

// Kinds 18 and 19: scale 100 or 10000.
double skaliertZuDouble(std::int64_t wert, int skala);
// Multiplied and rounded to the nearest integer (halves away from zero);
// nothing for NaN, infinity or a product beyond 64 bits.
std::optional<std::int64_t> doubleZuSkaliert(double wert, int skala);

// Lowest and highest value a variable of an integer kind holds.
struct Bereich {
    std::int64_t lo;
    std::int64_t hi;
};
Bereich bereichDerArt(std::uint8_t art);
// The value when it fits the variable of that kind; never cut to its bits.
std::optional<std::int64_t> passtInArt(std::int64_t wert, std::uint8_t art);

} // namespace foundation
