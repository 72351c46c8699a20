#pragma once
// Shared by elsterlink's window tests: the one QApplication of the test
// program and readable QString values in failure messages.

#include "elster/app/startwerte.h"
#include "foundation/ausgabe.h"
#include "foundation/hdinit.h"

#include <gtest/gtest.h>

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

// What the program does at start before its window exists, in test mode:
// configuration, output engine, start values.
inline void programmstart_im_testmodus()
{
    app();
    qputenv("AUTOTEST", "1");
    foundation::lies_konfig();
    foundation::lies_flags();
    foundation::lies_flaguser();
    ASSERT_TRUE(foundation::ausgabe_starten());
    elster_app::setze_startwerte({QStringLiteral("elsterlink")});
}

} // namespace elster_app_test
