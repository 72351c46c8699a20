#pragma once
// Small text helpers shared by the ELSTER core's files.

#include <QString>

namespace elster {

// The text without leading and trailing blanks (other white space is kept,
// as the settings and protocol texts expect).
inline QString trimmed_blanks(const QString &s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && s[a] == u' ')
        ++a;
    while (b > a && s[b - 1] == u' ')
        --b;
    return s.mid(a, b - a);
}

} // namespace elster
