/*
 * Keeps the return status of each transfer period in the REQUEST section of elsterlink_r.ini in
 * the work folder. A key joins the two-letter code of the transfer kind with the client and the
 * year. Its value has twelve characters, one per period, filled up with '?'.
 * schreibe_rueckgabestatus changes one character under a lock file and saves, lies_rueckgabestatus
 * reads the whole value, and status_text turns one character into a display text.
 */
#include "elster/core/status.h"

#include "elster/core/einstellungen.h"
#include "elster/core/status_sperre.h"
#include "foundation/ui.h"
#include "platform/fs/path.h"
#include "platform/ini/inifile.h"

#include <QDir>
#include <QFile>

namespace elster {

using platform::ini::IniFile;

namespace {

const QString kSektion = QStringLiteral("REQUEST");

void meldung(const QString &text)
{
    foundation::ui().message(QStringLiteral("Elsterlink"), text, foundation::MessageKind::Information);
}

// A longer stored value is cut to twelve characters; a missing key starts from status_unbekannt,
// cut or filled the same way.
QString wert_12(const IniFile &ini, const QString &schluessel)
{
    QString wert = ini.readString(kSektion, schluessel, QLatin1String(status_unbekannt)).left(12);
    // A shorter stored value is filled up, so that every period has its place.
    if (wert.size() < 12)
        wert += QString(12 - wert.size(), u'?');
    return wert;
}

} // namespace

// resolve finds the file whatever the case of its name.
QString statusdatei() { return platform::fs::resolve(arbeitsordner() + QStringLiteral("elsterlink_r.ini")); }

// Kinds 4 and 6 share "LP"; any other unlisted kind gives an empty code. Example: kind 3, client
// "007", year "J" gives the key "LB007J".
QString status_code(int art)
{
    switch (art) {
    case 1: return QStringLiteral("LA");
    case 2: return QStringLiteral("FI");
    case 3: return QStringLiteral("LB");
    case 4:
    case 6: return QStringLiteral("LP");
    case 7: return QStringLiteral("DF");
    case 8: return QStringLiteral("AN");
    case 9: return QStringLiteral("AB");
    case 12: return QStringLiteral("R1");
    case 13: return QStringLiteral("R2");
    case 14: return QStringLiteral("MO");
    case 16: return QStringLiteral("R4");
    default: return {};
    }
}

QString status_schluessel(int art, const QString &mandant, const QString &jahr)
{
    return status_code(art) + mandant + jahr;
}

QString lies_rueckgabestatus(int art, const QString &mandant, const QString &jahr)
{
    IniFile ini(statusdatei());
    // A file that cannot be loaded gives status_unbekannt instead of a value.
    if (ini.load())
        return QLatin1String(status_unbekannt);
    return wert_12(ini, status_schluessel(art, mandant, jahr));
}

void schreibe_rueckgabestatus(int art, const QString &mandant, const QString &jahr, QChar status,
                              const QString &periode)
{
    if (nur_anzeigen)
        return;
    // An unknown kind is only reported; the value is still written under a key that starts with
    // the client.
    if (status_code(art).isEmpty())
        meldung(QStringLiteral("Fehler bei zuweisen Rückgabecode zu Übertragungsart >") + QString::number(art) +
                QStringLiteral("< ."));
    const QString schluessel = status_schluessel(art, mandant, jahr);

    bool zahl = false;
    const int n = periode.trimmed().toInt(&zahl);
    // A non-numeric period is only reported; the value is still written back, filled to twelve
    // characters, with no period changed.
    if (!zahl)
        meldung(QStringLiteral("Fehler bei zuweisen Rückgabecode zu Monat >") + periode + QStringLiteral("< ."));

    if (!arbeitsordner().isEmpty())
        QDir().mkpath(arbeitsordner());
    // The lock object lives until the function returns, so it covers the read, the change and the
    // save.
    DateiSperre sperre(statusdatei() + QStringLiteral(".lck"));
    IniFile ini(statusdatei());
    // A file that exists but cannot be read is left alone rather than
    // replaced by one holding only this key.
    if (const auto fehler = ini.load()) {
        meldung(QStringLiteral("Die Statusdatei ") + ini.path() +
                QStringLiteral(" kann nicht gelesen werden (Fehler %1). Der Status wurde nicht gespeichert.")
                    .arg(fehler.code));
        return;
    }
    QString wert = wert_12(ini, schluessel);
    // Only the twelve periods have a place in the value.
    if (zahl && n >= 1 && n <= 12)
        wert[n - 1] = status;
    ini.writeString(kSektion, schluessel, wert);
    if (const auto fehler = ini.save())
        meldung(QStringLiteral("Die Statusdatei ") + ini.path() +
                QStringLiteral(" kann nicht geschrieben werden (Fehler %1).").arg(fehler.code));
}

QString status_text(const QString &pruefdatei, const QString &status)
{
    if (!platform::fs::fileExists(pruefdatei))
        return QStringLiteral("  ---------");
    // An empty status yields a null character and so the empty text.
    const QChar c = status.isEmpty() ? QChar() : status[0];
    switch (c.unicode()) {
    case u'?':
    case u'2': return QStringLiteral("     ???   ");
    case u'0': return QStringLiteral("      X    ");
    case u'1': return QStringLiteral("     -F-   ");
    case u'3': return QStringLiteral("     TEST  ");
    case u'4': return QStringLiteral("   Stufe 2 ");
    case u'5': return QStringLiteral("   Stufe 4 ");
    case u'6': return QStringLiteral("   Stufe 6 ");
    default: return {};
    }
}

void loesche_protokollantwort(const QString &protokollantwortdatei, const QString &mandant, const QString &jahr,
                              const QString &periode)
{
    const QString vorhanden = platform::fs::findExisting(protokollantwortdatei);
    if (!vorhanden.isEmpty())
        QFile::remove(vorhanden);
    schreibe_rueckgabestatus(4, mandant, jahr, u'2', periode);
}

} // namespace elster
