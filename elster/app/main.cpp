// elsterlink: transfers payroll and VAT returns to the tax authority's ELSTER service.

#include "elster/app/elsterlinkmain.h"
#include "foundation/ausgabe.h"
#include "foundation/ui.h"
#include "foundation/ui/ausgabe_qt.h"
#include "foundation/ui/qtui.h"
#include "foundation/ui/textbrowser.h"
#include "foundation/ui/vorschau.h"
#include "platform/sys/sys.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("elsterlink"));
    platform::sys::initInstallation(app.arguments());
    foundation::QtUi qtUi;
    foundation::setUi(&qtUi);
    // The output engine's device dialogs, text browser and page preview.
    // SEAM: the Windows-printer device (Print32 on the print service) is not
    // installed yet; a list printer of that kind stays silent.
    foundation::TextbrowserAnzeige browser;
    foundation::VorschauAnzeige vorschau;
    foundation::QtAusgabeGeraete geraete;
    geraete.browser = &browser;
    geraete.vorschau = &vorschau;
    foundation::installiere_qt_ausgabe(foundation::ausgabe3(), geraete);

    // The window reads the installation's configuration as it is created.
    elster_app::TfElsterlinkMain fenster(app.arguments());
    fenster.show();
    const int rc = app.exec();
    foundation::setUi(nullptr);
    return rc;
}
