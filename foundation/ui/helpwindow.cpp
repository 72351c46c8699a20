#include "foundation/ui/helpwindow.h"

#include "foundation/ui.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace foundation {
namespace {

QPointer<QTextBrowser> gFenster;

// A file of that name in the folder, found case-insensitively.
QString findeDatei(const QDir &dir, const QString &name)
{
    const QString direkt = dir.filePath(name);
    if (QFileInfo::exists(direkt))
        return direkt;
    for (const QString &e : dir.entryList(QDir::Files)) {
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    }
    return {};
}

} // namespace

QString hilfeSeite(const QString &ordner, int thema)
{
    if (ordner.isEmpty())
        return {};
    const QDir dir(ordner);
    for (const QString &name : {QString::number(thema) + QStringLiteral(".html"),
                                QString::number(thema) + QStringLiteral(".htm"), QStringLiteral("index.html"),
                                QStringLiteral("index.htm")}) {
        const QString pfad = findeDatei(dir, name);
        if (!pfad.isEmpty())
            return pfad;
    }
    return {};
}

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
    gFenster->setSource(QUrl::fromLocalFile(QFileInfo(pfad).absoluteFilePath()));
    gFenster->show();
    gFenster->raise();
    gFenster->activateWindow();
}

void zeigeHilfeThema(std::uint16_t thema)
{
    const QString seite = hilfeSeite(hilfeOrdner, thema);
    if (seite.isEmpty()) {
        ui().message(QStringLiteral("Hinweis"),
                     QStringLiteral("Hilfe-Datei nicht gefunden (") + QDir::toNativeSeparators(hilfeOrdner)
                         + QStringLiteral(")"),
                     MessageKind::Information);
        return;
    }
    zeigeHilfeSeite(seite);
}

QTextBrowser *hilfeFenster() { return gFenster.data(); }

} // namespace foundation
