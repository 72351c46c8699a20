/*
 * Implements the typed entry field: the text holds the value, typed getters parse it on demand
 * against the type's range, and setters format a value into text and record it as the last valid
 * text. rawData and setRawData translate between the text and each type's fixed-size byte layout
 * through those getters and setters. When the field loses focus, checkValue validates the text; on
 * failure it restores the last valid text and shows a warning through the Ui. Up and down arrows
 * move through the tab order via fokusWeiter.
 */
#include "foundation/ui/picturefield.h"

#include "foundation/entryform_transfer.h"
#include "foundation/ui.h"
#include "platform/text/codepage.h"
#include "platform/text/real48.h"

#include <QDate>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QTime>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace foundation {
namespace {

// Day 0 of date values: asDate counts days from here and setAsDate adds them back.
const QDate kFeldEpoche(1600, 1, 1);

template <typename T>
T readLe(const QByteArray &raw)
{
    T v{};
    // Copies at most raw.size() bytes into a zero-initialised value, so a short array leaves the
    // remaining bytes zero.
    std::memcpy(&v, raw.constData(), std::min<qsizetype>(sizeof(T), raw.size()));
    return v;
}

template <typename T>
QByteArray writeLe(T v)
{
    return QByteArray(reinterpret_cast<const char *>(&v), sizeof(T));
}

QString dateFormat(const QString &mask)
{
    // Picture masks write the month as lowercase m, which Qt reads as minutes, so "dd.mm.yy"
    // becomes "dd.MM.yy"; an empty mask means four-digit years.
    return mask.isEmpty() ? QStringLiteral("dd.MM.yyyy") : QString(mask).replace(QLatin1Char('m'), QLatin1Char('M'));
}

} // namespace

bool fokusWeiter(QWidget *from, bool vorwaerts)
{
    QWidget *w = from;
    for (;;) {
        w = vorwaerts ? w->nextInFocusChain() : w->previousInFocusChain();
        // Stops at the chain's end or after a full round back to the start, so a window with no
        // other focusable control gives false.
        if (!w || w == from)
            return false;
        // Only controls of the same window that take Tab and are visible and enabled count;
        // widgets with a focus proxy are skipped.
        if (w->window() == from->window() && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(from->window())
            && w->isEnabled() && !w->focusProxy()) {
            w->setFocus(vorwaerts ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

const char *pictureDataTypeName(PictureDataType type)
{
    static const char *names[] = {"String", "Char", "Boolean", "YesNo", "LongInt", "Word", "Integer", "Byte",
                                  "ShortInt", "Real", "Extended", "Double", "Single", "Comp", "Date", "Time"};
    // Indexed by enum value, so the names must keep the enum's order.
    return names[int(type)];
}

TOvcPictureField::TOvcPictureField(QWidget *parent) : QLineEdit(parent) { applyDefaults(); }

TOvcPictureField::TOvcPictureField(PictureDataType type, int maxLength, QWidget *parent) : QLineEdit(parent)
{
    // The type is set before applyDefaults and the length after, so an explicit maxLength
    // overrides the length of 1 that Char and Boolean fields get.
    type_ = type;
    applyDefaults();
    setMaxLength(maxLength);
}

void TOvcPictureField::setDataType(PictureDataType type)
{
    type_ = type;
    // Resets the range to the new type's defaults, discarding any earlier setRange; a nonempty
    // mask is kept.
    applyDefaults();
}

void TOvcPictureField::applyDefaults()
{
    switch (type_) {
    case PictureDataType::LongInt: lo_ = INT32_MIN; hi_ = INT32_MAX; break;
    case PictureDataType::Word: lo_ = 0; hi_ = 0xFFFF; break;
    case PictureDataType::Integer: lo_ = INT16_MIN; hi_ = INT16_MAX; break;
    case PictureDataType::Byte: lo_ = 0; hi_ = 0xFF; break;
    case PictureDataType::ShortInt: lo_ = INT8_MIN; hi_ = INT8_MAX; break;
    case PictureDataType::Real: lo_ = -platform::text::real48Max(); hi_ = platform::text::real48Max(); break;
    case PictureDataType::Single: lo_ = -FLT_MAX; hi_ = FLT_MAX; break;
    case PictureDataType::Extended:
    case PictureDataType::Double: lo_ = -DBL_MAX; hi_ = DBL_MAX; break;
    // Comp values are stored as int64_t, and ±9.2e18 stays inside that type's limits for the cast
    // in rawData.
    case PictureDataType::Comp: lo_ = -9.2e18; hi_ = 9.2e18; break;
    // Only the dates a day number can carry back.
    case PictureDataType::Date: lo_ = kFeldDatumOffset; hi_ = kFeldDatumOffset + kHoechsterTag; break;
    case PictureDataType::Time: lo_ = 0; hi_ = 86399; break;
    // String, Char, Boolean and YesNo get no numeric range.
    default: lo_ = hi_ = 0; break;
    }
    if (type_ == PictureDataType::Char)
        setMaxLength(1);
    else if (type_ == PictureDataType::Boolean || type_ == PictureDataType::YesNo)
        setMaxLength(1);
    // Masks are filled in only when empty, so a mask set before a type change survives.
    if (mask_.isEmpty() && type_ == PictureDataType::Time)
        mask_ = QStringLiteral("hh:mm");
    if (mask_.isEmpty() && type_ == PictureDataType::Date)
        mask_ = QStringLiteral("dd.mm.yyyy");
}

void TOvcPictureField::setPictureMask(const QString &mask) { mask_ = mask; }

void TOvcPictureField::setRange(double lo, double hi)
{
    lo_ = lo;
    hi_ = hi;
}

bool TOvcPictureField::isIntegerType() const
{
    // Relies on the enum order LongInt, Word, Integer, Byte, ShortInt.
    return type_ >= PictureDataType::LongInt && type_ <= PictureDataType::ShortInt;
}

bool TOvcPictureField::isFloatType() const
{
    // Real through Comp, including Extended, Double and Single; Date and Time are neither.
    return type_ >= PictureDataType::Real && type_ <= PictureDataType::Comp;
}

int TOvcPictureField::decimals() const
{
    // Example: "#####.##" has the point at index 5 of 8 characters, giving 2 decimals; a mask
    // without a point gives 0, and no mask gives -1 (free format).
    const int point = mask_.indexOf(QLatin1Char('.'));
    if (point < 0)
        return mask_.isEmpty() ? -1 : 0;
    return int(mask_.size() - point - 1);
}

QString TOvcPictureField::formatFloat(double v) const
{
    const int d = decimals();
    // Free decimals use 15 significant digits; the point is then turned into the German comma.
    QString s = d < 0 ? QString::number(v, 'g', 15) : QString::number(v, 'f', d);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

std::optional<double> TOvcPictureField::parseNumber() const
{
    QString s = text().trimmed();
    // An empty field counts as 0, so it passes whenever 0 lies in the range.
    if (s.isEmpty())
        return 0.0;
    // German entry: thousands points are dropped when a comma is there.
    if (s.contains(QLatin1Char(',')))
        s.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    // Without a comma the text is parsed as it is, so "1.5" is one and a half, while "1.234,5"
    // becomes 1234.5.
    bool ok = false;
    const double v = s.toDouble(&ok);
    // Infinity and NaN are refused like unparsable text.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<std::int64_t> TOvcPictureField::asInteger() const
{
    const auto v = parseNumber();
    // Fractions are refused rather than truncated, so "12,5" in an integer field gives nothing.
    if (!v || *v != std::trunc(*v) || *v < lo_ || *v > hi_)
        return std::nullopt;
    return std::int64_t(*v);
}

void TOvcPictureField::setAsInteger(std::int64_t value)
{
    setText(QString::number(value));
    // Values set by code count as valid, so a later refused entry falls back to them.
    lastValid_ = text();
}

std::optional<double> TOvcPictureField::asFloat() const
{
    const auto v = parseNumber();
    if (!v || *v < lo_ || *v > hi_)
        return std::nullopt;
    return v;
}

void TOvcPictureField::setAsFloat(double value)
{
    setText(formatFloat(value));
    lastValid_ = text();
}

std::optional<bool> TOvcPictureField::asBoolean() const
{
    const QString s = text().trimmed().toUpper();
    if (s == QLatin1String("J") || s == QLatin1String("T") || s == QLatin1String("1"))
        return true;
    if (s.isEmpty() || s == QLatin1String("N") || s == QLatin1String("F") || s == QLatin1String("0"))
        return false;
    return std::nullopt;
}

void TOvcPictureField::setAsBoolean(bool value)
{
    setText(value ? QStringLiteral("J") : QStringLiteral("N"));
    lastValid_ = text();
}

void TOvcPictureField::setAsString(const QString &s)
{
    setText(s);
    lastValid_ = text();
}

std::optional<std::int32_t> TOvcPictureField::asDate() const
{
    const QString s = text().trimmed();
    // A text of only dots and blanks counts as an empty date.
    if (QString(s).remove(QLatin1Char('.')).trimmed().isEmpty())
        return kKeinDatum;
    const QString fmt = dateFormat(mask_);
    // Parsed with the mask's format; with yy, Qt yields years 1900 to 1999, so "05" is read as
    // 1905 and moved to 2005 below.
    QDate d = QDate::fromString(text().trimmed(), fmt);
    if (!d.isValid())
        return std::nullopt;
    // Two-digit years: 70..99 are 1970..1999, 00..69 are 2000..2069.
    if (!fmt.contains(QLatin1String("yyyy")) && d.year() < 1970)
        d = d.addYears(100);
    // Counted from the epoch, so 2 January 1600 gives 1; the range check comes before the cast to
    // 32 bits.
    const qint64 days = kFeldEpoche.daysTo(d);
    if (days < lo_ || days > hi_)
        return std::nullopt;
    return std::int32_t(days);
}

void TOvcPictureField::setAsDate(std::int32_t days)
{
    // Negative day numbers, including the empty-date value, show as an empty field.
    setText(days < 0 ? QString() : kFeldEpoche.addDays(days).toString(dateFormat(mask_)));
    lastValid_ = text();
}

std::int32_t TOvcPictureField::asTime() const
{
    // Without a mask the format is hh:mm, so "08:30" gives 30600 seconds and the seconds part is
    // always 0.
    const QString fmt = mask_.isEmpty() ? QStringLiteral("hh:mm") : mask_;
    const QTime t = QTime::fromString(text().trimmed(), fmt);
    if (!t.isValid())
        return -1;
    return t.msecsSinceStartOfDay() / 1000;
}

void TOvcPictureField::setAsTime(std::int32_t seconds)
{
    const QString fmt = mask_.isEmpty() ? QStringLiteral("hh:mm") : mask_;
    // Values outside 0..86399 show as an empty field.
    setText(seconds < 0 || seconds >= 86400 ? QString() : QTime(0, 0).addSecs(seconds).toString(fmt));
    lastValid_ = text();
}

int TOvcPictureField::rawSize() const
{
    switch (type_) {
    // One length byte plus maxLength characters.
    case PictureDataType::String: return maxLength() + 1;
    case PictureDataType::Char:
    case PictureDataType::Boolean:
    case PictureDataType::YesNo:
    case PictureDataType::Byte:
    case PictureDataType::ShortInt: return 1;
    case PictureDataType::Word:
    case PictureDataType::Integer: return 2;
    case PictureDataType::LongInt:
    case PictureDataType::Date:
    case PictureDataType::Time:
    case PictureDataType::Single: return 4;
    case PictureDataType::Real: return 6;
    default: return 8;
    }
}

QByteArray TOvcPictureField::rawData() const
{
    switch (type_) {
    case PictureDataType::String: {
        // Encoded as Windows-1252 and cut to maxLength bytes, with the rest of the buffer left
        // zero; "Abc" with maxLength 5 gives 03 'A' 'b' 'c' 00 00.
        QByteArray s = platform::text::encode(platform::text::CodePage::Windows1252, text()).left(maxLength());
        QByteArray raw(rawSize(), '\0');
        raw[0] = char(s.size());
        std::memcpy(raw.data() + 1, s.constData(), s.size());
        return raw;
    }
    case PictureDataType::Char: {
        const QByteArray s = platform::text::encode(platform::text::CodePage::Windows1252, text());
        // An empty field stores a blank.
        return QByteArray(1, s.isEmpty() ? ' ' : s[0]);
    }
    case PictureDataType::Boolean:
    // Invalid or out-of-range texts are written as zero instead of failing (dates as the
    // empty-date value).
    case PictureDataType::YesNo: return QByteArray(1, char(asBoolean().value_or(false)));
    case PictureDataType::Byte: return writeLe<std::uint8_t>(std::uint8_t(asInteger().value_or(0)));
    case PictureDataType::ShortInt: return writeLe<std::int8_t>(std::int8_t(asInteger().value_or(0)));
    case PictureDataType::Word: return writeLe<std::uint16_t>(std::uint16_t(asInteger().value_or(0)));
    case PictureDataType::Integer: return writeLe<std::int16_t>(std::int16_t(asInteger().value_or(0)));
    case PictureDataType::LongInt: return writeLe<std::int32_t>(std::int32_t(asInteger().value_or(0)));
    case PictureDataType::Date: return writeLe<std::int32_t>(asDate().value_or(kKeinDatum));
    // asTime is stored directly, so an invalid time is written as -1.
    case PictureDataType::Time: return writeLe<std::int32_t>(asTime());
    case PictureDataType::Single: return writeLe<float>(float(asFloat().value_or(0)));
    case PictureDataType::Real: {
        const auto b = platform::text::doubleToReal48(asFloat().value_or(0));
        return QByteArray(reinterpret_cast<const char *>(b.data()), 6);
    }
    case PictureDataType::Comp: return writeLe<std::int64_t>(std::int64_t(asFloat().value_or(0)));
    default: return writeLe<double>(asFloat().value_or(0));
    }
}

void TOvcPictureField::setRawData(const QByteArray &rawIn)
{
    QByteArray raw = rawIn;
    // Short input is padded with zeros to the type's size, so every branch can read its full
    // width.
    if (raw.size() < rawSize())
        raw.append(QByteArray(rawSize() - raw.size(), '\0'));
    switch (type_) {
    case PictureDataType::String: {
        // The length byte is capped by the bytes actually present.
        const int len = std::min<int>(static_cast<unsigned char>(raw[0]), raw.size() - 1);
        setAsString(platform::text::decode(platform::text::CodePage::Windows1252, raw.mid(1, len)));
        break;
    }
    case PictureDataType::Char: setAsString(platform::text::decode(platform::text::CodePage::Windows1252, raw.left(1))); break;
    case PictureDataType::Boolean:
    case PictureDataType::YesNo: setAsBoolean(raw[0] != 0); break;
    case PictureDataType::Byte: setAsInteger(readLe<std::uint8_t>(raw)); break;
    case PictureDataType::ShortInt: setAsInteger(readLe<std::int8_t>(raw)); break;
    case PictureDataType::Word: setAsInteger(readLe<std::uint16_t>(raw)); break;
    case PictureDataType::Integer: setAsInteger(readLe<std::int16_t>(raw)); break;
    case PictureDataType::LongInt: setAsInteger(readLe<std::int32_t>(raw)); break;
    case PictureDataType::Date: setAsDate(readLe<std::int32_t>(raw)); break;
    case PictureDataType::Time: setAsTime(readLe<std::int32_t>(raw)); break;
    case PictureDataType::Single: setAsFloat(readLe<float>(raw)); break;
    case PictureDataType::Real:
        setAsFloat(platform::text::real48ToDouble(reinterpret_cast<const unsigned char *>(raw.constData())));
        break;
    case PictureDataType::Comp: setAsFloat(double(readLe<std::int64_t>(raw))); break;
    default: setAsFloat(readLe<double>(raw)); break;
    }
}

QString TOvcPictureField::validationError() const
{
    auto bereich = [this](const QString &lo, const QString &hi) {
        return QStringLiteral("Ungültiger Wert! Erlaubt ist %1 bis %2.").arg(lo, hi);
    };
    if (isIntegerType() && !asInteger())
        return bereich(QString::number(qint64(lo_)), QString::number(qint64(hi_)));
    if (isFloatType() && !asFloat())
        return bereich(formatFloat(lo_), formatFloat(hi_));
    // The date range is always shown with four-digit years, whatever the mask.
    if (type_ == PictureDataType::Date && !asDate())
        return bereich(kFeldEpoche.addDays(qint64(lo_)).toString(QStringLiteral("dd.MM.yyyy")),
                       kFeldEpoche.addDays(qint64(hi_)).toString(QStringLiteral("dd.MM.yyyy")));
    // An empty time field is accepted; only nonempty text that does not parse is refused.
    if (type_ == PictureDataType::Time && !text().trimmed().isEmpty() && asTime() < 0)
        return QStringLiteral("Ungültige Uhrzeit!");
    // Empty counts as false, so only texts other than J, T, 1, N, F and 0 are refused.
    if ((type_ == PictureDataType::Boolean || type_ == PictureDataType::YesNo) && !asBoolean())
        return QStringLiteral("Bitte J oder N eingeben!");
    return {};
}

bool TOvcPictureField::checkValue()
{
    const QString error = validationError();
    if (error.isEmpty()) {
        lastValid_ = text();
        return true;
    }
    // Restore first, so that a focus change by the message box finds a valid value.
    setText(lastValid_);
    ui().message(QStringLiteral("Hinweis"), error, MessageKind::Warning);
    return false;
}

void TOvcPictureField::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    emit entered(this);
}

void TOvcPictureField::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // No check when focus leaves for a popup or because another window was activated, so switching
    // away does not raise a message.
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
        checkValue();
    // left is emitted after the check, so listeners see the restored text when the entry was
    // refused.
    emit left(this);
}

void TOvcPictureField::keyPressEvent(QKeyEvent *e)
{
    // Arrow keys up and down advance like Shift+Tab and Tab.
    if (e->modifiers() == Qt::NoModifier && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
        fokusWeiter(this, e->key() == Qt::Key_Down);
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
    // Upper-casing runs after the key is applied; setText moves the cursor to the end, so its
    // position is put back.
    if (type_ == PictureDataType::String && mask_.startsWith(QLatin1Char('!'))) {
        const int pos = cursorPosition();
        const QString upper = text().toUpper();
        if (upper != text()) {
            setText(upper);
            setCursorPosition(pos);
        }
    }
}

} // namespace foundation
