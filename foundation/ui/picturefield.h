#pragma once
// The entry field of the dialogs: a line edit with a data type, a maximal
// length, a picture mask and a raw value. Values outside the field's range
// are refused with a message and never wrapped.

#include <QByteArray>
#include <QLineEdit>

#include <cstdint>
#include <optional>

namespace foundation {

// Data types in the order the registration check compares them.
enum class PictureDataType {
    String, Char, Boolean, YesNo, LongInt, Word, Integer, Byte, ShortInt,
    Real, Extended, Double, Single, Comp, Date, Time
};

class TOvcPictureField : public QLineEdit {
    Q_OBJECT
public:
    explicit TOvcPictureField(QWidget *parent = nullptr);
    TOvcPictureField(PictureDataType type, int maxLength, QWidget *parent = nullptr);

    PictureDataType dataType() const { return type_; }
    void setDataType(PictureDataType type);
    // Strings: the number of characters the field holds.
    int fieldMaxLength() const { return maxLength(); }

    // Picture mask: for dates "dd.mm.yyyy" (default) or "dd.mm.yy", for times
    // "hh:mm" (default) or "hh:mm:ss", for numbers the decimals after the
    // point ("#####.##" = 2); for strings '!' upper-cases the input.
    QString pictureMask() const { return mask_; }
    void setPictureMask(const QString &mask);

    // Range of numeric fields (dates: days from 1600, times: seconds).
    // Defaults to what the data type holds; dates 1900 to the last day number.
    void setRange(double lo, double hi);
    double rangeLo() const { return lo_; }
    double rangeHi() const { return hi_; }

    bool isIntegerType() const;
    bool isFloatType() const;

    // Typed values. A getter gives nothing when the text is no valid value of
    // the type or lies outside the range.
    std::optional<std::int64_t> asInteger() const;
    void setAsInteger(std::int64_t value);
    std::optional<double> asFloat() const;
    void setAsFloat(double value);
    std::optional<bool> asBoolean() const;
    void setAsBoolean(bool value);
    QString asString() const { return text(); }
    void setAsString(const QString &s);
    // Days from 1 January 1600, -1 for an empty field.
    std::optional<std::int32_t> asDate() const;
    void setAsDate(std::int32_t days);
    // Seconds of the day; -1 when the field holds no valid time.
    std::int32_t asTime() const;
    void setAsTime(std::int32_t seconds);

    // The field's value in its stored layout (little-endian): string = short
    // string of maxLength + 1 bytes (ANSI), char/boolean/byte/shortint 1,
    // word/integer 2, longint/date/time/single 4, real 6, double/extended/comp 8.
    int rawSize() const;
    QByteArray rawData() const;
    void setRawData(const QByteArray &raw);

    // Empty text for an invalid value, else the German refusal message.
    QString validationError() const;
    // Shows the refusal message and restores the last valid text; true when
    // the value was valid.
    bool checkValue();

signals:
    void entered(TOvcPictureField *self);
    void left(TOvcPictureField *self);

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void applyDefaults();
    QString formatFloat(double v) const;
    int decimals() const;
    std::optional<double> parseNumber() const;

    PictureDataType type_ = PictureDataType::String;
    QString mask_;
    double lo_ = 0;
    double hi_ = 0;
    QString lastValid_;
};

const char *pictureDataTypeName(PictureDataType type);

// Moves the focus to the next (or previous) control in tab order that takes
// Tab; false when there is none.
bool fokusWeiter(QWidget *from, bool vorwaerts);

} // namespace foundation
