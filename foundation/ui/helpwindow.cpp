/*
 * Shows the program's HTML help pages in one shared text browser that is created on first use and
 * rebuilt after the user closes it; installiereHilfeFenster hands zeigeHilfeSeite to the help
 * routines, which then call it with a page path.
 */
#include "foundation/ui/helpwindow.h"

#include "foundation/hilfe.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace foundation {
namespace {

// Guarded pointer that becomes null when the window deletes itself on close, so the next call
// builds a fresh window.
QPointer<QTextBrowser> gFenster;

} // namespace

void zeigeHilfeSeite(const QString &pfad)
{
    if (!gFenster) {
        gFenster = new QTextBrowser;
        gFenster->setAttribute(Qt::WA_DeleteOnClose);
        gFenster->setWindowTitle(QStringLiteral("Hilfe"));
        gFenster->resize(640, 480);
        // Links inside the help stay in the window; outside ones only for
        // http, https and mailto, through the desktop.
        gFenster->setOpenLinks(false);
        QObject::connect(gFenster, &QTextBrowser::anchorClicked, gFenster, [](const QUrl &url) {
            if (url.isRelative() || url.isLocalFile())
                gFenster->setSource(gFenster->source().resolved(url));
            else if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")
                     || url.scheme() == QLatin1String("mailto"))
                QDesktopServices::openUrl(url);
        });
    }
    // The path is made absolute so that relative links resolve against the page's folder.
    gFenster->setSource(QUrl::fromLocalFile(QFileInfo(pfad).absoluteFilePath()));
    gFenster->show();
    gFenster->raise();
    gFenster->activateWindow();
}

void installiereHilfeFenster() { setze_hilfefenster(zeigeHilfeSeite); }

QTextBrowser *hilfeFenster() { return gFenster.data(); }

} // namespace foundation
