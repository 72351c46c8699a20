// elsterlink: transfers payroll and VAT returns to the tax authority's ELSTER service.

#include "elster/app/elsterlinkmain.h"
#include "foundation/ui.h"
#include "foundation/ui/qtui.h"
#include "platform/sys/sys.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("elsterlink"));
    platform::sys::initInstallation(app.arguments());
    foundation::QtUi qtUi;
    foundation::setUi(&qtUi);
    // SEAM: the output engine's Qt device dialogs and text browser
    // (installiere_qt_ausgabe of foundation/ui) are installed here once they
    // are on main; until then an output job cannot be opened.

    // The window reads the installation's configuration as it is created.
    elster_app::TfElsterlinkMain fenster(app.arguments());
    fenster.show();
    const int rc = app.exec();
    foundation::setUi(nullptr);
    return rc;
}
