// elsterlink: transfers payroll and VAT returns to the tax authority's ELSTER service.

#include "elster/app/elsterlinkmain.h"
#include "platform/sys/sys.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("elsterlink"));
    platform::sys::initInstallation(app.arguments());
    // SEAM: install the Qt message boxes and progress window (foundation/ui
    // QtUi) here once they are on main; until then the headless Ui answers.

    // The window reads the installation's configuration as it is created.
    elster_app::TfElsterlinkMain fenster(app.arguments());
    fenster.show();
    return app.exec();
}
