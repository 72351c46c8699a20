/*
 * Builds the run's protocol lines in the two global lists: a dated header, the supplier block,
 * label and value fields wrapped to fixed widths, and banners for failed transfers. Every line
 * goes through protokoll_text, which converts to the DOS code page only while protokoll_ascii is
 * set. The exception is protokoll_zeile_umbrochen, which always converts. protokoll_kopf starts a
 * job's protocol by clearing the list. protokoll_ausgeben ends it by handing every line to a print
 * callback and emptying the list. Message boxes go through the Ui with the text cut to 255.
 */
#include "elster/core/protokoll.h"
#include "elster/core/texthilfen.h"

#include "elster/core/einstellungen.h"
#include "elster/core/lieferant.h"
#include "foundation/tpstring.h"
#include "foundation/ui.h"
#include "platform/text/codepage.h"

#include <QDate>

namespace elster {

using platform::text::CodePage;

namespace {

// The label column is 30 wide, a value piece is at most 50, and a wrapped free-text line is at
// most 80; 30 is also the lowest break position that wert_stuecke looks at.
constexpr int kLabelBreite = 30;
constexpr int kWertBreite = 50;
constexpr int kUmbruchBreite = 80;

QString kurz(const QString &text) { return text.left(255); }

QString label_spalte(const QString &label)
{
    return label.left(kLabelBreite).leftJustified(kLabelBreite, u' ');
}

// Cuts a value into pieces of at most 50 characters, preferring a break
// after a blank, '#', ',' or '.' among positions 30..50.
QStringList wert_stuecke(const QString &wert)
{
    QStringList stuecke;
    QString rest = wert;
    while (rest.size() > kWertBreite) {
        int p = 0;
        // Searches from position 50 down to 30 for the rightmost break character and keeps it at
        // the end of the piece. For a 70-character value with its only blank at index 39, the
        // first piece is 40 characters and the rest, 30 characters, is the last piece.
        for (int pos = kWertBreite; pos >= kLabelBreite; --pos) {
            const QChar c = rest[pos - 1];
            if (c == u' ' || c == u'#' || c == u',' || c == u'.') {
                p = pos;
                break;
            }
        }
        // With no break character at positions 30 to 50, the value is cut hard at 50.
        if (p == 0)
            p = kWertBreite;
        stuecke << rest.left(p);
        rest = rest.mid(p);
    }
    if (!rest.isEmpty())
        stuecke << rest;
    return stuecke;
}

void feld_in(QStringList &liste, const QString &label, const QString &wert)
{
    // Only the blank check and the length test use the trimmed text; the value itself is written
    // untrimmed.
    const QString getrimmt = trimmed_blanks(wert);
    if (getrimmt.isEmpty())
        return;
    // A short value is one line. Label and value each pass through protokoll_text on their own, so
    // each is cut separately while protokoll_ascii is set.
    if (getrimmt.size() <= kWertBreite) {
        liste << protokoll_text(label_spalte(label)) + protokoll_text(wert);
        return;
    }
    const QStringList stuecke = wert_stuecke(wert);
    for (int i = 0; i < stuecke.size(); ++i) {
        // Continuation pieces are indented by 30 blanks so that they line up under the first
        // piece.
        const QString kopf = i == 0 ? label_spalte(label) : leerzeichen(kLabelBreite);
        liste << protokoll_text(kopf + stuecke[i]);
    }
}

} // namespace

QString ansi_nach_dos(const QString &text)
{
    return platform::text::decode(CodePage::Cp850,
                                  foundation::ansitoasciistr(platform::text::encode(CodePage::Windows1252, text)));
}

QString protokoll_text(const QString &text)
{
    // Without the flag the text is neither cut nor converted.
    if (!protokoll_ascii)
        return text;
    return ansi_nach_dos(kurz(text));
}

void protokoll_zeile(const QString &text) { protokoll_liste << protokoll_text(text); }

void protokoll_meldung(const QString &text)
{
    protokoll_zeile(text);
    // The message box always shows the text cut to 255, while the list entry follows
    // protokoll_ascii.
    foundation::ui().message(QStringLiteral("Elsterlink"), kurz(text), foundation::MessageKind::Information);
}

void protokoll_feld(const QString &label, const QString &wert) { feld_in(protokoll_liste, label, wert); }
void abholprotokoll_zeile(const QString &text) { abholprotokoll << protokoll_text(text); }
void abholprotokoll_feld(const QString &label, const QString &wert) { feld_in(abholprotokoll, label, wert); }

void protokoll_zeile_umbrochen(const QString &text)
{
    if (text.size() <= kUmbruchBreite) {
        // This path converts to the DOS code page even when protokoll_ascii is false, and it does
        // not cut to 255.
        protokoll_liste << ansi_nach_dos(text);
        return;
    }
    QString rest = text;
    while (rest.size() > kUmbruchBreite) {
        int p = 0;
        // Breaks after a blank, '!', ',' or '?' between positions 80 and 30; with none there, it
        // cuts hard at 80.
        for (int pos = kUmbruchBreite; pos >= 30; --pos) {
            const QChar c = rest[pos - 1];
            if (c == u' ' || c == u'!' || c == u',' || c == u'?') {
                p = pos;
                break;
            }
        }
        if (p == 0)
            p = kUmbruchBreite;
        // Each piece of a long text, the last one included, ends in a carriage return; a text of
        // 80 characters or fewer gets none.
        protokoll_liste << ansi_nach_dos(rest.left(p)) + QChar(13);
        rest = rest.mid(p);
    }
    protokoll_liste << ansi_nach_dos(rest) + QChar(13);
}

void protokoll_kuerzen(int n)
{
    // Any negative n empties the list; n=2 keeps 3 lines.
    if (n < 0)
        n = -1;
    while (protokoll_liste.size() > n + 1)
        protokoll_liste.removeLast();
}

void protokoll_kopf(const QString &titel, const QString &zweite_zeile, const QString &dritte_zeile)
{
    // Clearing here makes the header the first line of every job's protocol.
    protokoll_liste.clear();
    const QString datum = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // Pads the title so that the date starts at column 50: a 20-character title gets 30 blanks. A
    // title of 50 or more gets no blanks, because leerzeichen returns empty for n <= 0.
    protokoll_zeile(titel + leerzeichen(50 - int(titel.size())) + datum);
    protokoll_zeile(strichlinie(int(titel.size()), false));
    protokoll_zeile(QString());
    protokoll_zeile(zweite_zeile);
    protokoll_zeile(dritte_zeile);
    protokoll_zeile(QStringLiteral("Sende - Version: ") + QLatin1String(produkt_version));
    protokoll_zeile(einstellungen.SignaturAuth ? QStringLiteral("Signatur       : signierte Übertragung")
                                               : QStringLiteral("Signatur       : unsignierte Übertragung"));
    if (!abholzeitraum_von.isEmpty())
        protokoll_zeile(QStringLiteral("Zeitraum von   : ") + datum_uhrzeit_text(abholzeitraum_von));
    if (!abholzeitraum_bis.isEmpty())
        protokoll_zeile(QStringLiteral("Zeitraum bis   : ") + datum_uhrzeit_text(abholzeitraum_bis));
    if (!abholeinschraenkung.isEmpty())
        protokoll_zeile(QStringLiteral("Einschränkung  : ") + abholeinschraenkung);
    protokoll_zeile(strichlinie(60, false));
}

void protokoll_lieferant()
{
    protokoll_zeile(QStringLiteral("Lieferantendaten"));
    // The entries hold references to the global supplier record, so the block shows whatever
    // lies_datenlieferant last stored.
    const struct {
        const char *label;
        const QString &wert;
    } felder[] = {
        {"Name           : ", datenlieferant.name},    {"Ansprechpartner: ", datenlieferant.ansprechpartner},
        {"Telefon        : ", datenlieferant.telefon}, {"E-Mail         : ", datenlieferant.email},
        {"Ort            : ", datenlieferant.ort},     {"PLZ            : ", datenlieferant.plz},
        {"Strasse        : ", datenlieferant.strasse}, {"Land           : ", datenlieferant.land},
    };
    for (const auto &f : felder) {
        if (trimmed_blanks(f.wert).isEmpty())
            continue;
        // The supplier file is ANSI text (the transfer header takes it as such
        // and its umlaut replacements expect ANSI letters); a DOS-to-ANSI step
        // here would turn "ü" into "³".
        protokoll_zeile(QLatin1String(f.label) + f.wert);
    }
    protokoll_zeile(strichlinie(80, false));
}

void meldung_uebertragung_gescheitert(const QString &grund)
{
    protokoll_zeile(strichlinie(70, true));
    if (!grund.isEmpty())
        protokoll_zeile(grund);
    protokoll_zeile(QStringLiteral("Die Datenübertragung ist gescheitert."));
    protokoll_zeile(strichlinie(70, true));
}

void meldung_fehler_uebertragung()
{
    protokoll_zeile(strichlinie(80, true));
    protokoll_zeile(QStringLiteral("Übertragung der Daten erfolglos beendet"));
    protokoll_zeile(strichlinie(80, true));
    zeige_fehler(QStringLiteral("Fehler bei der Datenübertragung. Beachten Sie das Protokoll."));
    // Clearing BeiEndeWarnen makes frage_verbindung_trennen return false without asking for the
    // rest of the run.
    einstellungen.BeiEndeWarnen = false;
}

void protokoll_ausgeben(const std::function<void(const QString &)> &druckeln)
{
    // The callback is called once per line, in order. The list is emptied after all lines, so a
    // second call prints nothing.
    for (const QString &zeile : std::as_const(protokoll_liste))
        druckeln(kurz(zeile));
    protokoll_liste.clear();
}

void zeige_fehler(const QString &text)
{
    foundation::ui().message(QStringLiteral("Elsterlink"), kurz(text), foundation::MessageKind::Information);
}

bool frage_verbindung_trennen()
{
    // The user is asked only when data went over the connection and the warning is still enabled.
    if (!verbindung_benutzt || !einstellungen.BeiEndeWarnen)
        return false;
    return foundation::ui().question(QStringLiteral("Elsterlink"),
                                     QStringLiteral("Ihre Internetverbindung besteht noch.\rSoll diese getrennt werden ?"));
}

// Zero or a negative count gives an empty text, which keeps the padding arithmetic of callers free
// of checks.
QString leerzeichen(int n) { return n > 0 ? QString(n, u' ') : QString(); }

QString strichlinie(int n, bool doppelt) { return n > 0 ? QString(n, doppelt ? u'=' : u'-') : QString(); }

QString datum_uhrzeit_text(const QString &text)
{
    // Takes characters 6-7 as the day, 4-5 as the month and 0-3 as the year. Any text longer than
    // 8 adds hours from characters 8-9 and minutes from 10-11.
    QString s = text.mid(6, 2) + u'.' + text.mid(4, 2) + u'.' + text.left(4);
    if (text.size() > 8)
        s += QStringLiteral("  ") + text.mid(8, 2) + u':' + text.mid(10, 2) + QStringLiteral(" Uhr");
    return s;
}

} // namespace elster
