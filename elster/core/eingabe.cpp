/*
 * Checks and rewrites the input data files handed over for a filing. Each public function loads
 * the file through lade, which finds the path, parses it into an EingabeDokument and insists on a
 * DatenTeil root. It then walks the tree with kinder, matching child element names in lower case
 * along DatenTeil, Nutzdatenblock, then Nutzdaten or NutzdatenHeader. The version check only reads
 * the file. The header and supplier functions change the tree and write it back with speichern in
 * the file's own encoding. Problems are reported to the user through meldung; the callers only get
 * true or false.
 */
#include "elster/core/eingabe.h"

#include "elster/core/eingabe_dokument.h"
#include "foundation/ui.h"
#include "platform/fs/fileio.h"
#include "platform/fs/path.h"

#include <QFileInfo>

#include <functional>

namespace elster {

namespace {

// Shows the text as an information message titled Elsterlink.
void meldung(const QString &text)
{
    // Messages were short strings: a longer one is cut.
    foundation::ui().message(QStringLiteral("Elsterlink"), text.left(255), foundation::MessageKind::Information);
}

// Used in messages: the bare file name without folders, in lower case, e.g. "/daten/LSTA.XML"
// gives "lsta.xml".
QString dateiname_klein(const QString &datei) { return QFileInfo(datei).fileName().toLower(); }

// Outcome of lade. Fehlt is the only failure that shows no message; the others have already shown
// theirs.
enum class Laden { Fehlt, Fehler, FalscheWurzel, Ok };

// Loads the file and checks the root; shows the loading messages.
Laden lade(const QString &datei, EingabeDokument &dok, QString &pfad)
{
    // An empty result means the file was not found; a folder found under that name also counts as
    // missing.
    pfad = platform::fs::findExisting(datei);
    if (pfad.isEmpty() || !QFileInfo(pfad).isFile())
        return Laden::Fehlt;
    if (!dok.laden(pfad)) {
        meldung(QStringLiteral("Fehler beim lesen ") + datei + u'\n' + dok.fehler());
        return Laden::Fehler;
    }
    // Compared by local name, so a prefixed root such as "x:DatenTeil" passes too. This comparison
    // is case-sensitive, unlike the walks of kinder.
    const QString name = dok.wurzel()->lokaler_name();
    if (name != u"DatenTeil") {
        meldung(QStringLiteral("Tag Datenteil erwartet, aber ") + name + QStringLiteral(" gefunden.") + u'\n' +
                QStringLiteral("Übergabe wird abgebrochen."));
        return Laden::FalscheWurzel;
    }
    return Laden::Ok;
}

// The children of `k` whose name, in lower case, is `name`, in document order.
void kinder(XmlKnoten &k, const QString &name, const std::function<bool(XmlKnoten &)> &besuch)
{
    // Only element children count; text, comments and the like are skipped. When besuch returns
    // false the walk stops, which the callers use to stop at the first match. The name must be
    // given in lower case, because only the child's name is lowered.
    for (const auto &kind : k.kinder)
        if (kind->art == XmlKnoten::Element && kind->lokaler_name().toLower() == name)
            if (!besuch(*kind))
                return;
}

bool speichern(const QString &pfad, const QByteArray &daten)
{
    // saveWhole gives an error object that tests true on failure; its code is shown in the
    // message.
    if (const auto e = platform::fs::saveWhole(pfad, daten)) {
        meldung(QStringLiteral("Fehler beim schreiben ") + pfad + QStringLiteral(" (Fehler %1)").arg(e.code));
        return false;
    }
    return true;
}

// Only ASCII letters count, so 'Ä' or 'ß' do not.
bool ist_buchstabe(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// Strips every character below code 33 (space and control characters) from both ends; inner ones
// stay. E.g. "\t DL x \n" gives "DL x", and an all-blank text gives an empty one.
QString ohne_steuerzeichen(const QString &s)
{
    int a = 0, b = s.size();
    while (a < b && s[a].unicode() < 33)
        ++a;
    while (b > a && s[b - 1].unicode() < 33)
        --b;
    return s.mid(a, b - a);
}

} // namespace

// Any kind not listed, e.g. 4, gives an empty stem.
QString eingabe_namensstamm(int art)
{
    switch (art) {
    case 1: return QStringLiteral("LSTA");
    case 2: return QStringLiteral("USTVA");
    case 7: return QStringLiteral("DFV");
    case 3: return QStringLiteral("LSTB");
    case 8: return QStringLiteral("elo2an");
    case 9: return QStringLiteral("elo2ab");
    default: return {};
    }
}

QString eingabe_programmname(int art)
{
    switch (art) {
    case 1: return QStringLiteral("Lohnbuchhaltungsprogramm");
    case 2:
    case 7: return QStringLiteral("Finanzbuchhaltungsprogramm");
    default: return {};
    }
}

// Known years are 2005 to 2013; the version is the year followed by "01", e.g. 2010 gives
// "201001".
QString anmeldungssteuern_version(int steuerjahr)
{
    if (steuerjahr < 2005 || steuerjahr > 2013)
        return {};
    return QString::number(steuerjahr) + QStringLiteral("01");
}

QString pruefe_steuerjahr(int art, const QString &steuerjahr)
{
    bool zahl = false;
    // The text is trimmed before conversion, so " 2010 " is accepted. The message quotes the text
    // as given.
    const int jahr = steuerjahr.trimmed().toInt(&zahl);
    const QString version = zahl ? anmeldungssteuern_version(jahr) : QString();
    if (!version.isEmpty())
        return version;
    QString was;
    switch (art) {
    case 1: was = QStringLiteral("Lohnsteueranmeldung für Jahr "); break;
    case 2: was = QStringLiteral("Umsatzsteuervoranmeldung für Jahr "); break;
    case 7: was = QStringLiteral("Umsatzsteuer Sondervorauszahlung für Jahr "); break;
    default: was = QStringLiteral("Übertragung für Jahr "); break;
    }
    meldung(was + steuerjahr + QStringLiteral(" nicht integriert!"));
    return {};
}

bool pruefe_datendatei_version(const QString &version, const QString &datei, const QString &programmname)
{
    EingabeDokument dok;
    QString pfad;
    const Laden l = lade(datei, dok, pfad);
    if (l == Laden::Fehlt)
        return false;

    // When the root is wrong or no Anmeldungssteuern exists, ok stays false and gefunden empty, so
    // the message then shows an empty found version.
    bool ok = false;
    QString gefunden;
    if (l == Laden::Ok) {
        // Each walk level returns !entschieden, so the first Anmeldungssteuern under any block
        // ends the search, even when its version differs.
        bool entschieden = false;
        kinder(*dok.wurzel(), QStringLiteral("nutzdatenblock"), [&](XmlKnoten &block) {
            kinder(block, QStringLiteral("nutzdaten"), [&](XmlKnoten &daten) {
                kinder(daten, QStringLiteral("anmeldungssteuern"), [&](XmlKnoten &anm) {
                    gefunden = anm.attribut(QStringLiteral("version"));
                    ok = gefunden == version;
                    entschieden = true;
                    return false;
                });
                return !entschieden;
            });
            return !entschieden;
        });
    }
    if (!ok)
        meldung(QStringLiteral("Datendatei ") + dateiname_klein(datei) +
                QStringLiteral(" passt nicht zur aktuellen ELSTER-Version.") + u'\n' +
                QStringLiteral("Erwartet Anmeldungssteuern Version : ") + version + QStringLiteral("   gefunden : ") +
                gefunden + u'\n' + QStringLiteral("Erzeugen Sie die Datendatei mit dem aktuellen ") + programmname +
                QStringLiteral(" neu."));
    return ok;
}

bool pruefe_nutzdatenheader(const QString &version, const QString &datei)
{
    EingabeDokument dok;
    QString pfad;
    const Laden l = lade(datei, dok, pfad);
    if (l == Laden::Fehlt)
        return false;

    bool ok = false;
    if (l == Laden::Ok) {
        kinder(*dok.wurzel(), QStringLiteral("nutzdatenblock"), [&](XmlKnoten &block) {
            kinder(block, QStringLiteral("nutzdatenheader"), [&](XmlKnoten &kopf) {
                // Only the tree changes here; the file is written below.
                kopf.setze_attribut(QStringLiteral("version"), version);
                ok = true;
                return false;
            });
            return !ok;
        });
    }
    // A loaded document is written back whatever the outcome; after a read
    // error the file stays as it is.
    if (l != Laden::Fehler && !speichern(pfad, dok.bytes()))
        ok = false;
    if (!ok)
        meldung(QStringLiteral("Nutzdatenheader der Datendatei ") + dateiname_klein(datei) + u'\n' +
                QStringLiteral("konnte nicht auf die aktuellen ELSTER-Version") + version +
                QStringLiteral(" gesetzt werden."));
    return ok;
}

bool lies_datendatei(const QString &datei)
{
    EingabeDokument dok;
    QString pfad;
    if (lade(datei, dok, pfad) != Laden::Ok)
        return false;

    // Unlike the checks, this walk visits every block, header and supplier: each callback returns
    // true.
    kinder(*dok.wurzel(), QStringLiteral("nutzdatenblock"), [&](XmlKnoten &block) {
        kinder(block, QStringLiteral("nutzdatenheader"), [&](XmlKnoten &kopf) {
            kinder(kopf, QStringLiteral("datenlieferant"), [&](XmlKnoten &dl) {
                // The text is cut to 255 characters before stripping. tagwert is empty when the
                // element holds child elements, and setze_tagtext then replaces those children
                // with the new text.
                QString text = ohne_steuerzeichen(dl.tagwert().left(255));
                // A text shorter than three characters, or not opening with two ASCII letters,
                // gets the prefix "DL ". E.g. "12 Firma" becomes "DL 12 Firma" and "AB" becomes
                // "DL AB", while "Abc" stays.
                if (text.size() < 3 || !ist_buchstabe(text[0]) || !ist_buchstabe(text[1]))
                    text = QStringLiteral("DL ") + text;
                dl.setze_tagtext(text);
                return true;
            });
            return true;
        });
        return true;
    });

    // The parser turned every CR LF into LF, so every line end goes (as the
    // CR LF pairs of a file written on Windows), and so does every tab.
    return speichern(pfad, dok.bytes(true));
}

} // namespace elster
