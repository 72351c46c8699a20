// elsterlink: transfers payroll and VAT returns to the tax authority's ELSTER service.

#include "elster/app/elsterlinkmain.h"
#include "foundation/ausgabe.h"
#include "foundation/ui.h"
#include "foundation/ui/ausgabe_qt.h"
#include "foundation/ui/qtui.h"
#include "foundation/ui/textbrowser.h"
#include "foundation/ui/vorschau.h"
#include "foundation/winprn.h"
#include "platform/print/druckauftrag.h"
#include "platform/sys/sys.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("elsterlink"));
    platform::sys::initInstallation(app.arguments());
    foundation::QtUi qtUi;
    foundation::setUi(&qtUi);
    // The output engine's devices: the Windows printer on the print service
    // (or a PDF file), the device dialogs, text browser and page preview.
    platform::print::Druckauftrag druckauftrag;
    foundation::Print32 drucker(druckauftrag);
    foundation::TextbrowserAnzeige browser;
    foundation::VorschauAnzeige vorschau;
    foundation::QtAusgabeGeraete geraete;
    geraete.windowsDrucker = &drucker;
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
