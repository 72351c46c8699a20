/*
 * Shows help pages. A help file name is mapped to a folder of HTML pages, a page is picked for the
 * context number, and its path goes to a window callback registered with setze_hilfefenster. The
 * callback is guarded by a mutex and copied out before the call, so it runs without the lock held.
 */
#include "foundation/hilfe.h"

#include "foundation/allgemei_globals.h"
#include "foundation/fnix_globals.h"
#include "foundation/pfad.h"
#include "foundation/ui.h"
#include "platform/fs/path.h"

#include <QFileInfo>

#include <mutex>

namespace foundation {

namespace {
std::mutex g_mutex;
HilfeFenster g_fenster;
} // namespace

void setze_hilfefenster(HilfeFenster fenster)
{
    std::lock_guard lock(g_mutex);
    g_fenster = std::move(fenster);
}

QString hilfeordner(const QByteArray &datei)
{
    // "C:\ZORVI\quodoc.chm" -> <ZORVI>/hilfe/quodoc: a folder of its own, so the
    // pages never mix with a program's working folder of the same name.
    const QString pfad = lokalerPfad(datei);
    const int slash = pfad.lastIndexOf(u'/');
    QString name = pfad.mid(slash + 1);
    const int dot = name.lastIndexOf(u'.');
    if (dot > 0)
        name.truncate(dot);
    return platform::fs::resolve(pfad.left(slash + 1) + QStringLiteral("hilfe/") + name);
}

QString hilfeseite(const QString &ordner, int kontext)
{
    // Context 0 goes straight to index.html; if that is missing too, its path is returned anyway.
    if (kontext != 0) {
        const QString seite = platform::fs::findExisting(ordner + u'/' + QString::number(kontext) + QStringLiteral(".html"));
        if (!seite.isEmpty())
            return seite;
    }
    const QString index = platform::fs::findExisting(ordner + QStringLiteral("/index.html"));
    return index.isEmpty() ? ordner + QStringLiteral("/index.html") : index;
}

void zeige_chm_hilfe(const QByteArray &datei, int kontext)
{
    const QString ordner = hilfeordner(datei);
    // A missing folder only raises a notice and the callback is still called; with no callback
    // registered, nothing is shown.
    if (!QFileInfo(ordner).isDir())
        ui().message(QStringLiteral("Hinweis"),
                     QStringLiteral("Hilfe-Datei nicht gefunden (") + ordner + u')', MessageKind::Information);
    HilfeFenster fenster;
    {
        std::lock_guard lock(g_mutex);
        fenster = g_fenster;
    }
    if (fenster)
        fenster(hilfeseite(ordner, kontext));
}

void hilfe(std::uint8_t art, const void *, std::uint16_t kontext)
{
    // Art 2 uses the running command's DialogHelpId instead of kontext.
    const int k = art == 2 ? DialogHelpId : kontext;
    zeige_chm_hilfe(helpfilename, k);
}

void hilfe_chm(const QByteArray &datei, int kontext, void *)
{
    zeige_chm_hilfe(datei, kontext);
}

} // namespace foundation
