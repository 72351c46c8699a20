/*
 * Loads the installation configuration into this module's globals. lies_konfig reads "konf.dat"
 * into the directory table, lies_flaguser reads the per-user options from konf[9], and lies_flags
 * reads "flag.dat" in konf[1], sets the currency and file names, then calls lies_mw. lies_flags
 * needs konf from lies_konfig, and lies_mw relies on the currency that lies_flags sets. Each
 * reader first stores its file name in the shared `name`, which lies_datei and the error report
 * use.
 */
#include "foundation/hdinit.h"

#include "foundation/allgemei.h"
#include "foundation/pfad.h"
#include "foundation/tpstring.h"
#include "foundation/ui.h"
#include "platform/fs/fileio.h"
#include "platform/sys/sys.h"
#include "platform/text/real48.h"
#include "platform/text/shortstring.h"

#include <QLocale>

#include <cmath>

namespace foundation {

namespace {

constexpr double kEurofaktorDm = 1.95583;

// Lines of a DOS text file: CRLF or LF, a Ctrl-Z ends the text.
QList<QByteArray> zeilen(QByteArray data)
{
    // The first Ctrl-Z and everything after it are dropped, and a final newline's empty piece is
    // removed, so "a\r\nb\r\n" gives the two lines "a" and "b".
    const int eof = data.indexOf('\x1a');
    if (eof >= 0)
        data.truncate(eof);
    QList<QByteArray> lines = data.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QByteArray &l : lines) {
        if (l.endsWith('\r'))
            l.chop(1);
        l = platform::text::cutTo(l);
    }
    return lines;
}

// Reads the file named by `name`; false after a fatal error was reported.
bool lies_datei(QByteArray &data)
{
    platform::fs::readWhole(lokalerPfad(name), data);
    return !iocheck();
}

char spalte(const QByteArray &line, int n)
{
    // Columns count from 1, and a column past the line's end reads as a blank, so a short line
    // leaves later options off.
    return n <= line.size() ? line[n - 1] : ' ';
}

bool an(const QByteArray &line, int n)
{
    return spalte(line, n) == '1';
}

void entferne_erstes(QByteArray &s, const QByteArray &muster)
{
    // The search runs on a lowercased copy, so muster must be lowercase. The earliest match
    // followed by either separator is removed with that separator: "C:\Program Files\ZORVI\" with
    // "program files" becomes "C:\ZORVI\".
    const QByteArray lower = s.toLower();
    int best = -1;
    for (const char sep : {'\\', '/'}) {
        const int at = lower.indexOf(muster + sep);
        if (at >= 0 && (best < 0 || at < best))
            best = at;
    }
    if (best >= 0)
        s.remove(best, muster.size() + 1);
}

// A damaged "mw" ends the program like a failed read, with what is wrong.
void mw_beschaedigt(const QString &was)
{
    ui().message(QStringLiteral("Datei-Fehler ..."),
                 QStringLiteral("Die Datei %1 ist besch\u00e4digt:\n%2").arg(dosText(StUpcase(Trim(name))), was),
                 MessageKind::Error);
    ui().pump();
    // The message is pumped before the program ends here, so it is shown; the reader never
    // continues.
    beende_programm(kDateifehlerExitCode);
}

QString festkomma(double v)
{
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Five decimals in the system locale, without grouping; lies_mw compares these strings, so
    // 1.955831 counts as equal to 1.95583.
    return locale.toString(v, 'f', 5);
}

} // namespace

QByteArray entferne_programmpfad()
{
    entferne_erstes(konfig_pfad, "program files (x86)");
    entferne_erstes(konfig_pfad, "program files");
    return konfig_pfad;
}

bool lies_konfig()
{
    QByteArray pfad = pfadBytes(platform::sys::installationDir());
    if (!pfad.endsWith('/') && !pfad.endsWith('\\'))
        pfad += '/';
    konfig_pfad = platform::text::cutTo(pfad, 250);
    // This fallback also rewrites konfig_pfad, which the read below uses.
    if (!exist(konfig_pfad + "konf.dat"))
        entferne_programmpfad();

    name = "konf.dat";
    QByteArray data;
    platform::fs::readWhole(lokalerPfad(konfig_pfad + "konf.dat"), data);
    if (iocheck())
        return false;
    const QList<QByteArray> lines = zeilen(data);
    for (int n = 1; n <= 13; ++n)
        konf[n] = n <= lines.size() ? lines[n - 1] : QByteArray();

    const QByteArray zeile12 = konf[12];
    konf[12] = konf[1];
    if (zeile12.startsWith('@')) {
        konf[12] = zeile12.mid(1);
        return true;
    }
    return false;
}

QByteArray lies_flaguser()
{
    name = konf[9] + "flaguser.dat";
    QByteArray line;
    // A missing file leaves every option off. A failed read returns empty and leaves the options
    // as they were.
    if (exist(name)) {
        QByteArray data;
        if (!lies_datei(data))
            return {};
        const QList<QByteArray> lines = zeilen(data);
        if (!lines.isEmpty())
            line = lines.front();
    }
    const QByteArray s = platform::text::cutTo(Pad(line, 40), 40);

    fu_spalte1 = an(s, 1);
    fu_spalte2 = an(s, 2);
    fu_spalte3 = an(s, 3);
    fu_spalte4 = an(s, 4);
    fu_spalte5 = an(s, 5);
    fu_spalte6 = an(s, 6);
    fu_spalte8 = an(s, 8);
    fu_spalte9 = an(s, 9);
    fu_spalte10 = an(s, 10);
    fu_spalte11 = an(s, 11);
    fu_spalte12 = an(s, 12);
    fu_spalte13 = an(s, 13);
    fu_spalte14 = an(s, 14);
    fu_spalte15 = an(s, 15);
    fu_spalte16 = an(s, 16);
    // Column 17 once chose the Windows version; it is read without effect.
    fu_spalte18 = an(s, 18);
    fu_spalte19 = an(s, 19);
    const char modus = spalte(s, 20);
    fu_modus = modus >= '0' && modus <= '3' ? modus : '0';
    fu_spalte21 = an(s, 21);

    windowsversion = 10;
    fu_aus1 = fu_aus2 = fu_aus3 = false;
    return s;
}

QByteArray lies_flags()
{
    name = konf[1] + "flag.dat";
    QByteArray data;
    if (!lies_datei(data))
        return {};
    const QList<QByteArray> lines = zeilen(data);
    const QByteArray l1 = lines.isEmpty() ? QByteArray() : lines[0];

    int next = 1;
    for (; next <= 4 && next < lines.size(); ++next) {
        const QByteArray sw = StLocase(Trim(lines[next]));
        if (sw == "/kp")
            f_kp = true;
        else if (sw == "/sp")
            f_sp = true;
    }
    flag_code3.clear();
    flag_code4.clear();
    if (next < lines.size()) {
        flag_code3 = lines[next].mid(0, 3);
        flag_code4 = lines[next].mid(3, 4);
    }

    // The foreign currency starts as EURO. Column 34 picks the home currency; any other character
    // keeps the current weh.
    wehFremd = "EU";
    weh4Fremd = "EURO";
    weh3Fremd = "EUR";
    switch (spalte(l1, 34)) {
    case '0': weh = "DM"; break;
    case '1': weh = "\x99S"; break;
    case '2': weh = "LF"; break;
    case '3': weh = "Fr"; break;
    case '4': weh = "FF"; break;
    case '5': weh = " L"; break;
    case '6': weh = "DK"; break;
    case '7': weh = "Zl"; break;
    case '8': weh = "SK"; break;
    case '9': weh = "P "; break;
    case 'A': weh = "RL"; break;
    default: break;
    }
    // The three- and four-character forms are weh padded with blanks ("DM" gives "DM " and "DM
    // "). Three currencies get explicit three-character codes instead, followed by a blank in the
    // four-character form.
    weh4 = platform::text::cutTo(weh + "  ", 4);
    weh3 = platform::text::cutTo(weh + " ", 3);
    if (weh == "SK")
        weh3 = "SEK";
    else if (weh == "P ")
        weh3 = "GBP";
    else if (weh == "RL")
        weh3 = "RON";
    if (weh == "SK" || weh == "P " || weh == "RL")
        weh4 = weh3 + ' ';

    f_spalte13 = an(l1, 13);
    const char stufe = spalte(l1, 18);
    f_stufe18 = stufe >= '0' && stufe <= '9' ? std::uint8_t(stufe - '0') : 0;
    f_spalte20 = an(l1, 20);
    f_spalte22 = an(l1, 22);
    // Columns 29 and 40 are inverted: '0' sets the option.
    f_spalte29 = spalte(l1, 29) == '0';
    f_spalte36 = an(l1, 36);
    flag_dosdruck = spalte(l1, 40) == '0';
    f_spalte49 = an(l1, 49);
    f_dbneu = an(l1, 50);
    if (f_dbneu) {
        materialdatei = "MATERNEU";
        leistungsdatei = "LEISTNEU";
    }
    f_spalte51 = an(l1, 51);
    f_ntcache = an(l1, 53);
    f_basiswaehrung_euro = an(l1, 54);
    f_spalte63 = an(l1, 63);
    f_spalte64 = an(l1, 64);
    f_spalte66 = an(l1, 66);
    f_spalte67 = an(l1, 67);
    f_spalte69 = an(l1, 69);
    f_spalte70 = an(l1, 70);
    f_spalte76 = an(l1, 76);
    f_spalte77 = an(l1, 77);
    f_zeichen78 = l1.size() > 77 ? l1[77] : '0';

    // This must come after column 34 is parsed: the home currency chosen there becomes the foreign
    // one, EURO becomes home, and the data files switch to the euro extensions and names.
    if (f_basiswaehrung_euro) {
        wehFremd = weh;
        weh = "EU";
        weh4Fremd = weh4;
        weh4 = "EURO";
        weh3Fremd = weh3;
        weh3 = "EUR";
        ext_dat = "EAT";
        ext_ix = "EIX";
        ext_dia = "EIA";
        ext_sav = "EAV";
        lohndatei = "lohn.eat";
        gemeindatei = "gemein.eat";
        edeldatei = "edel.eat";
        protdatei = "prot.eat";
        rabuchdatei = "rabuch.eat";
        rabuch2datei = "rabuch.eus";
        ext_index = ".EIA";
    }

    if (f_spalte13 || f_stufe18 > 0 || f_spalte22 || f_dbneu)
        f_zusatz = true;
    // Called last, because lies_mw tests weh and wehFremd as set above.
    lies_mw();
    return l1;
}

void lies_mw()
{
    name = konf[1] + "mw";
    QByteArray data;
    if (!lies_datei(data))
        return;
    // One 6-byte real is needed for the rate; a shorter file is reported as a read error through
    // iocheck.
    if (data.size() < 6) {
        // Reading a record past the end is a read error, as it always was.
        platform::fs::setLastError({platform::fs::kReadError, lokalerPfad(name)});
        iocheck();
        return;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    const double satz = platform::text::real48ToDouble(bytes);
    if (!std::isfinite(satz) || satz < 0 || satz >= 100) {
        mw_beschaedigt(QStringLiteral("Der Mehrwertsteuersatz %1 ist ung\u00fcltig.").arg(satz));
        return;
    }
    mehrwert = satz;
    // The factor is in bytes 6 to 11; a shorter file keeps the previous eurofaktor.
    if (data.size() >= 12)
        eurofaktor = platform::text::real48ToDouble(bytes + 6);

    // With DM as the home currency, the fixed factor overrides the file.
    if (weh == "DM")
        eurofaktor = kEurofaktorDm;
    if (!std::isfinite(eurofaktor) || eurofaktor <= 0) {
        mw_beschaedigt(QStringLiteral("Der Umrechnungsfaktor %1 ist ung\u00fcltig.").arg(eurofaktor));
        return;
    }
    // When EURO has replaced DM, a factor that differs within five decimals only raises a notice,
    // and the value read stays in use.
    if (weh == "EU" && wehFremd == "DM") {
        const QString ist = festkomma(eurofaktor);
        if (ist != festkomma(kEurofaktorDm))
            ui().message(QStringLiteral("Hinweis"),
                         QStringLiteral("Umrechnungsfaktor DM - EURO nicht korrekt.\ngefordert  : 1,95583\neingegeben : ") + ist,
                         MessageKind::Information);
    }
}

QString konfPfad(int n)
{
    if (n < 1 || n > 13)
        return {};
    QString p = lokalerPfad(konf[n]);
    if (!p.endsWith(u'/'))
        p += u'/';
    return p;
}

void hdinit_zuruecksetzen()
{
    konf = {};
    konfig_pfad.clear();
    weh = "DM";
    wehFremd = "EU";
    weh3 = "DM ";
    weh3Fremd = "EUR";
    weh4 = "DM  ";
    weh4Fremd = "EURO";
    fu_spalte1 = fu_spalte2 = fu_spalte3 = fu_spalte4 = fu_spalte5 = fu_spalte6 = false;
    fu_spalte8 = fu_spalte9 = fu_spalte10 = fu_spalte11 = fu_spalte12 = fu_spalte13 = false;
    fu_spalte14 = fu_spalte15 = fu_spalte16 = fu_spalte18 = fu_spalte19 = fu_spalte21 = false;
    fu_modus = '0';
    fu_aus1 = fu_aus2 = fu_aus3 = false;
    f_spalte13 = false;
    f_stufe18 = 0;
    f_spalte20 = f_spalte22 = f_spalte29 = f_spalte36 = f_spalte49 = f_spalte51 = false;
    flag_dosdruck = f_dbneu = f_ntcache = f_basiswaehrung_euro = false;
    f_spalte63 = f_spalte64 = f_spalte66 = f_spalte67 = f_spalte69 = f_spalte70 = false;
    f_spalte76 = f_spalte77 = false;
    f_zeichen78 = '0';
    f_zusatz = f_kp = f_sp = false;
    flag_code3.clear();
    flag_code4.clear();
    mehrwert = 0;
    eurofaktor = kEurofaktorDm;
    materialdatei = "MATERIAL";
    leistungsdatei = "LEISTUNG";
    ext_dat = "DAT";
    ext_ix = "IX";
    ext_dia = "DIA";
    ext_sav = "SAV";
    lohndatei = "lohn.dat";
    gemeindatei = "gemein.dat";
    edeldatei = "edel.dat";
    protdatei = "prot.dat";
    rabuchdatei = "rabuch.dat";
    rabuch2datei = "rabuch.dus";
    ext_index = ".DIA";
}

} // namespace foundation
