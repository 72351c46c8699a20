/*
 * Thin wrappers over the padding and real-number helpers, plus the DDE cell address, a number
 * converted to a decimal comma, and a number read out of a form name.
 */
#include "foundation/ausgabe_hilfen.h"

#include "foundation/tpstring.h"

namespace foundation {

QByteArray itoa(std::int32_t n, int width) { return LeftPad(QByteArray::number(n), width); }

QByteArray itor(double r, int width, int decimals) { return Real2Str(r, width, decimals); }

QByteArray itos(const QByteArray &s, int n) { return LeftPad(s, n); }

QByteArray dde_zelle(int zeile, int spalte)
{
    return QByteArray::number(zeile) + ';' + QByteArray::number(spalte) + ';';
}

// The check runs on the ANSI text, and any byte other than a digit, blank, '-' or '.' returns it
// untouched. So "12.50" becomes "12,50", while "1.2.3" (two dots) or "12 kg" stays as it is.
QByteArray zahl_fuer_dde(const QByteArray &s)
{
    QByteArray t = asciitoansistr(s);
    int punkte = 0;
    for (const char c : t) {
        if (c == '.')
            ++punkte;
        else if (c != ' ' && c != '-' && (c < '0' || c > '9'))
            return t;
    }
    if (punkte > 1)
        return t;
    t = Trim(t);
    t.replace('.', ',');
    return t;
}

int faxnummer_aus_name(const QByteArray &formularname)
{
    const QByteArray name = StUpcase(formularname);
    if (!name.startsWith("FRITZFAX!"))
        return 0;
    bool ok = false;
    // The two characters after the nine-byte prefix are read: "07" or " 7" gives 7, and a
    // non-number gives 0.
    const int n = Trim(name.mid(9, 2)).toInt(&ok);
    return ok ? n : 0;
}

} // namespace foundation
