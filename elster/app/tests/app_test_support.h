#pragma once
// Shared by elsterlink's window tests: the one QApplication of the test
// program and readable QString values in failure messages.

#include <QApplication>
#include <QString>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace elster_app_test {

inline QApplication &app()
{
    static int argc = 1;
    static char name[] = "elsterlink";
    static char *argv[] = {name, nullptr};
    static QApplication *a = new QApplication(argc, argv);
    return *a;
}

} // namespace elster_app_test
