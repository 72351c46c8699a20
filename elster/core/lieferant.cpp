/*
 * Reads the data supplier and the period names from a client's year file, looks up employee names
 * in the payroll program's list, and holds the small text conversions and the progress step that
 * the protocols share. lies_datenlieferant fills the global supplier record and returns its header
 * text after bereinige_xml_text. lies_periodennamen overwrites the global period names and always
 * starts again from monatsnamen. Both find the year file through jahresdatei.
 */
#include "elster/core/lieferant.h"
#include "elster/core/texthilfen.h"

#include "foundation/ui.h"
#include "platform/fs/fileio.h"
#include "platform/fs/path.h"
#include "platform/ini/inifile.h"
#include "platform/text/codepage.h"

namespace elster {

using platform::ini::IniFile;

namespace {

// Adds a trailing "/" only when one is missing, so "C:/a" and "C:/a/" give the same file path; an
// empty folder stays empty and gives a bare file name.
QString mit_schraegstrich(const QString &ordner)
{
    if (ordner.isEmpty() || ordner.endsWith(u'/'))
        return ordner;
    return ordner + u'/';
}

} // namespace

const std::array<QString, 12> &monatsnamen()
{
    // Built once on the first call and shared after that; callers get a reference to the same
    // array every time.
    static const std::array<QString, 12> namen = [] {
        const char16_t *const roh[12] = {u"Januar", u"Februar", u"März", u"April", u"Mai", u"Juni",
                                         u"Juli", u"August", u"September", u"Oktober", u"November", u"Dezember"};
        std::array<QString, 12> a;
        for (int i = 0; i < 12; ++i)
            a[i] = QString::fromUtf16(roh[i]).leftJustified(10, u' ');
        return a;
    }();
    return namen;
}

QString jahresdatei(const QString &ordner)
{
    return platform::fs::resolve(mit_schraegstrich(ordner) + QStringLiteral("elsterlink.ini"));
}

QString lies_datenlieferant(const QString &ordner)
{
    // Emptied first, so a missing or unreadable file leaves a blank record behind rather than the
    // values of an earlier client.
    datenlieferant = {};
    IniFile ini(jahresdatei(ordner));
    // A missing file, or a non-zero result from load(), returns an empty header text.
    if (!platform::fs::fileExists(ini.path()) || ini.load())
        return {};
    const QString s = QStringLiteral("NutzdatenHeader");
    Datenlieferant &d = datenlieferant;
    d.name = ini.readString(s, QStringLiteral("LieferantName")).left(40);
    d.ansprechpartner = ini.readString(s, QStringLiteral("LieferantAp")).left(25);
    d.telefon = ini.readString(s, QStringLiteral("LieferantTelefon")).left(25);
    d.email = ini.readString(s, QStringLiteral("LieferantEMail")).left(150);
    d.ort = ini.readString(s, QStringLiteral("LieferantOrt")).left(25);
    d.plz = ini.readString(s, QStringLiteral("LieferantPLZ")).left(10);
    d.strasse = ini.readString(s, QStringLiteral("LieferantStrasse")).left(25);
    d.land = ini.readString(s, QStringLiteral("LieferantLand")).left(25);

    QString text;
    // Only non-empty fields are joined, each followed by ';'. For example, name "Müller & Co" and
    // town "Köln" give "Müller & Co;Köln;", which becomes "Mueller &amp; Co;Koeln;".
    for (const QString *w : {&d.name, &d.ansprechpartner, &d.telefon, &d.email, &d.ort, &d.plz, &d.strasse, &d.land})
        if (!w->isEmpty())
            text += *w + u';';
    // The cut to 255 comes before the entities, so an "&" that grows to "&amp;" can make the
    // returned text longer than 255.
    return bereinige_xml_text(text.left(255));
}

QString bereinige_xml_text(const QString &text)
{
    QString out;
    for (const QChar c : trimmed_blanks(text)) {
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'\'': out += QStringLiteral("&apos;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        case u'ä': out += QStringLiteral("ae"); break;
        case u'ö': out += QStringLiteral("oe"); break;
        case u'ü': out += QStringLiteral("ue"); break;
        case u'Ä': out += QStringLiteral("Ae"); break;
        case u'Ö': out += QStringLiteral("Oe"); break;
        case u'Ü': out += QStringLiteral("Ue"); break;
        case u'ß': out += QStringLiteral("sz"); break;
        // Every character not named in the cases and not in this set is dropped: "Str. 5/7"
        // becomes "Str. 57", and "é" or "," vanish.
        default: {
            const char16_t u = c.unicode();
            if (u == u' ' || u == u'-' || u == u'.' || u == u';' || u == u'@' || (u >= u'0' && u <= u'9') ||
                (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))
                out += c;
        }
        }
    }
    // Trimmed again because dropped characters can leave blanks at either end.
    return trimmed_blanks(out);
}

void lies_periodennamen(const QString &ordner)
{
    // Reset to the padded month names first, so a missing file, a missing section or a missing key
    // keeps the default for that period.
    periodennamen = monatsnamen();
    if (trimmed_blanks(ordner).isEmpty())
        return;
    const QString datei = jahresdatei(ordner);
    if (!platform::fs::fileExists(datei))
        return;
    IniFile ini(datei);
    const QString s = QStringLiteral("ledgazeitraum");
    if (ini.load() || !ini.sectionExists(s))
        return;
    for (int n = 1; n <= 12; ++n) {
        // The keys run from "periode01" to "periode12" (two digits, zero-padded); n=3 gives
        // "periode03" and fills slot 2.
        const QString key = QStringLiteral("periode%1").arg(n, 2, 10, QLatin1Char('0'));
        if (ini.valueExists(s, key))
            periodennamen[n - 1] = ini.readString(s, key).left(10);
    }
}

QString lies_mitarbeitername(const QString &nummer, const QString &lohn_jahresordner)
{
    const QString unbekannt = nummer + QStringLiteral(" unbekannter Mitarbeiter");
    if (trimmed_blanks(nummer).isEmpty())
        return unbekannt;
    const QString datei =
        platform::fs::findExisting(mit_schraegstrich(lohn_jahresordner) + QStringLiteral("id_elster2.txt"));
    if (datei.isEmpty())
        return unbekannt;
    QByteArray inhalt;
    // A non-zero result from readWhole counts as failure, so a file that cannot be read gives the
    // same fallback text as a missing file.
    if (platform::fs::readWhole(datei, inhalt))
        return unbekannt;
    // The payroll program writes the list in the ANSI code page; columns count bytes.
    const QByteArray num = platform::text::encode(platform::text::CodePage::Windows1252, nummer);
    for (QByteArray zeile : inhalt.split('\n')) {
        if (zeile.endsWith('\r'))
            zeile.chop(1);
        // The first line that begins with the number's bytes wins; the name is the 40 bytes from
        // byte column 12, decoded from Windows-1252 as they stand, with no trimming.
        if (zeile.startsWith(num))
            return nummer + u' ' + platform::text::decode(platform::text::CodePage::Windows1252, zeile.mid(12, 40));
    }
    return unbekannt;
}

QString betrag_text(const QString &betrag)
{
    if (trimmed_blanks(betrag).isEmpty())
        return betrag;
    const int punkt = betrag.indexOf(u'.');
    // Cut, not rounded: "12.5" gives "12.500" cut to 5 characters, "12.50"; "12.345" gives
    // "12.34"; "12" gives "12.00".
    if (punkt >= 0)
        return (betrag + QStringLiteral("00")).left(punkt + 3);
    return betrag + QStringLiteral(".00");
}

// rightJustified does not truncate, so a trimmed text that is wider than breite comes back at its
// full length.
QString rechtsbuendig(const QString &text, int breite) { return trimmed_blanks(text).rightJustified(breite, u' '); }

void fortschritt(int &schritt, int schritte)
{
    // The percentage uses the counter before it is counted up: step 3 of 12 shows 25%. With
    // schritte 0 the bar is left alone, but the Ui is still pumped and the counter still grows.
    if (schritte > 0)
        foundation::ui().progressPercent(schritt * 100 / schritte);
    foundation::ui().pump();
    ++schritt;
}

} // namespace elster
