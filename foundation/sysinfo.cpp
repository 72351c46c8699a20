/*
 * Collects the report's values from the hdinit globals, the netzwerk station queries and the host
 * information into one SysinfoDaten, then turns that into a fixed order of report lines.
 * systeminfo_zeilen reads only its argument, so it works on hand-filled data as well.
 * systeminfo_text joins the lines into plain text and drops their width flag.
 */
#include "foundation/sysinfo.h"

#include "foundation/hdinit.h"
#include "foundation/netzwerk.h"
#include "foundation/tpstring.h"
#include "platform/fs/path.h"
#include "platform/sys/hostinfo.h"
#include "platform/text/codepage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace foundation {

namespace {

// Texts of "konf.dat" are DOS code-page bytes.
QString dosText(const QByteArray &bytes)
{
    // asciitoansistr maps the DOS bytes to ANSI first; only then does decoding as Windows-1252
    // give the right umlauts (DOS 0x84 becomes 0xE4, "ä").
    return platform::text::decode(platform::text::CodePage::Windows1252, asciitoansistr(bytes));
}

QString programmdatei()
{
    // Without a QCoreApplication the path comes from /proc/self/exe; canonicalFilePath gives an
    // empty string when that cannot be resolved.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// Labels for konf[1]..konf[12] in that order, padded so that the colons line up.
const char *const kKonfLabels[12] = {
    "Zevozeverid : ", "Stammdaten  : ", "Adressen    : ", "Angebote    : ",
    "Aufmasse    : ", "Briefe      : ", "Temporaer   : ", "Overlay     : ",
    "Netzuser    : ", "Auslagern   : ", "Baustelle   : ", "Mandant     : ",
};

} // namespace

SysinfoDaten sammle_sysinfo(bool dosdruck)
{
    SysinfoDaten d;
    // Looks in the current working directory, not at konfig_pfad; the result decides whether the
    // "KONF.DAT gelesen in" line is written.
    d.konfImAktuellenVerzeichnis = platform::fs::fileExists(QDir::current().filePath(QStringLiteral("konf.dat")));
    d.konfigPfad = dosText(konfig_pfad);
    // konf is indexed from 1 here, while d.konf is 0-based: d.konf[0] holds konf[1].
    for (int i = 1; i <= 12; ++i)
        d.konf << dosText(konf[size_t(i)]);
    d.programmdatei = programmdatei();
    d.aktuellesVerzeichnis = QDir::currentPath();
    d.programmdatum = platform::sys::hostinfo::programmzeitstempel(d.programmdatei);
    d.dosdruck = dosdruck;
    d.station = netz_station();
    d.stationen = netz_stationen();
    d.dbneu = f_dbneu;
    d.betriebssystem = platform::sys::hostinfo::betriebssystem();
    d.kernel = platform::sys::hostinfo::kernelversion();
    d.architektur = platform::sys::hostinfo::architektur();
    d.basiswaehrungEuro = f_basiswaehrung_euro;
    d.weh = dosText(weh);
    d.computername = GetComputerName2();
    d.anwendername = ermittle_anwendername();
    d.remote = platform::sys::hostinfo::remoteSitzung();
    d.clientname = GetClientName();
    d.tagesdatum = QDate::currentDate();
    return d;
}

QString SchreibeProgrammdatum(const QDateTime &zeit)
{
    // An invalid time gives an empty string, which systeminfo_zeilen skips.
    if (!zeit.isValid())
        return {};
    // Example: 15 March 2024 at 14:05:09 gives "Programmdatum : 15.03.2024       Uhrzeit :
    // 14:05:09".
    return QStringLiteral("Programmdatum : ") + zeit.toString(QStringLiteral("dd.MM.yyyy")) +
           QStringLiteral("       Uhrzeit : ") + zeit.toString(QStringLiteral("HH:mm:ss"));
}

QList<InfoZeile> systeminfo_zeilen(const SysinfoDaten &d)
{
    QList<InfoZeile> z;
    // zeile appends normal-width lines; the three heading lines, including the empty one between
    // them, are the only ones appended wide.
    auto zeile = [&z](const QString &text) { z.append({text, false}); };
    auto leer = [&zeile] { zeile(QString()); };

    z.append({QStringLiteral("ZORVIMATIK Handwerkersystem"), true});
    z.append({QString(), true});
    z.append({QStringLiteral("Systeminformation"), true});
    leer();
    zeile(QStringLiteral("Systemkonfiguration:"));
    zeile(QStringLiteral("===================="));
    if (!d.konfImAktuellenVerzeichnis) {
        zeile(QStringLiteral("KONF.DAT gelesen in: ") + d.konfigPfad);
        leer();
    }
    for (int i = 0; i < 12; ++i)
        zeile(QLatin1String(kKonfLabels[i]) + d.konf.value(i));
    leer();

    zeile(QStringLiteral("Aufrufpfad  : ") + d.programmdatei);
    zeile(QStringLiteral("aktuelles"));
    zeile(QStringLiteral("Verzeichnis : ") + d.aktuellesVerzeichnis);
    leer();
    // With no date line, the blank line after it is still written.
    if (const QString datum = SchreibeProgrammdatum(d.programmdatum); !datum.isEmpty())
        zeile(datum);
    leer();

    zeile(d.dosdruck ? QStringLiteral("DOS-Druck ist aktiv") : QStringLiteral("Windowsdruck ist aktiv"));
    leer();

    // Station 3 of 5 gives "Task-Nummer: 3/5"; with networking off both are 0, "0/0".
    zeile(QStringLiteral("Task-Nummer: %1/%2").arg(d.station).arg(d.stationen));
    leer();
    zeile(d.dbneu ? QStringLiteral("Datenbankformat : Erweitert") : QStringLiteral("Datenbankformat : Standard"));
    leer();
    zeile(QStringLiteral("ZORVI-Version: 2013"));
    zeile(QStringLiteral("Standard-Version"));
    zeile(QStringLiteral("monolithisch"));
    leer();

    zeile(QStringLiteral("Betriebssystem : ") + d.betriebssystem);
    zeile(QStringLiteral("Kernel         : ") + d.kernel);
    zeile(QStringLiteral("Architektur    : ") + d.architektur);
    leer();

    // The currency text weh is shown only when the base currency is not the euro.
    zeile(d.basiswaehrungEuro ? QStringLiteral("Zorvimatik-Basiswährung = EURO")
                              : QStringLiteral("Zorvimatik-Basiswährung = ") + d.weh);
    leer();

    zeile(QStringLiteral("Computername : ") + d.computername);
    zeile(QStringLiteral("Anwendername : ") + d.anwendername);
    if (d.remote)
        zeile(QStringLiteral("Remote"));
    // A client name of blanks only counts as absent.
    if (!d.clientname.trimmed().isEmpty())
        zeile(QStringLiteral("Clientname   : ") + d.clientname);
    leer();
    zeile(QStringLiteral("Tagesdatum   : ") + d.tagesdatum.toString(QStringLiteral("dd.MM.yyyy")));
    // sammle_sysinfo never fills dbProtokoll, so this line appears only when the caller sets it.
    if (!d.dbProtokoll.isEmpty())
        zeile(QStringLiteral("DB Protokoll : ") + d.dbProtokoll);
    return z;
}

QString systeminfo_text(const QList<InfoZeile> &zeilen)
{
    QString text;
    // Every line, the last included, ends with "\n".
    for (const InfoZeile &z : zeilen)
        text += z.text + u'\n';
    return text;
}

} // namespace foundation
