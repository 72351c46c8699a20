// One QApplication for the widget tests (offscreen).
#include <gtest/gtest.h>

#include <QApplication>

namespace {
class AppUmgebung : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv, so they are static and outlive it.
        static int argc = 1;
        static char name[] = "test";
        static char *argv[] = {name, nullptr};
        if (!QApplication::instance())
            app_ = new QApplication(argc, argv);
    }
    // Deletes only an application this environment created; otherwise app_ stays null.
    void TearDown() override { delete app_; }

private:
    QApplication *app_ = nullptr;
};
const auto *registriert = ::testing::AddGlobalTestEnvironment(new AppUmgebung);
} // namespace
