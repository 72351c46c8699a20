/*
 * Reads Elster answer XML files, writes their contents to the protocol and sets
 * uebertragungsstatus, where '1' marks an error and '0' success. Each entry point loads the file
 * with root element "Elster" and may open a protocol frame (title, date, rule). It then walks the
 * element tree depth-first with a walker that maps element names to protocol fields. Closing the
 * frame hands the collected lines to the protokoll_ausgabe callbacks. beginne_auswertung resets
 * code_zaehler and antwort_fehler before each walk. Once an answer has reported an error, a later
 * success code of the same answer no longer sets the status to '0'.
 */
#include "elster/core/antwort.h"

#include "elster/core/protokoll.h"
#include "elster/core/protokollanforderung.h"
#include "elster/core/xml_routinen.h"

#include <QDate>

namespace elster {

namespace {

// Position of the Code elements within one tax-return answer.
int code_zaehler = 0;
// Set once the answer being evaluated reported an error: a later success code
// of the same answer must not report the transfer as accepted.
bool antwort_fehler = false;

// Must run before each walk. Otherwise Code elements would be counted from where the previous
// answer stopped, and a stale error would block success.
void beginne_auswertung()
{
    code_zaehler = 0;
    antwort_fehler = false;
}

void setze_fehler()
{
    antwort_fehler = true;
    uebertragungsstatus = QLatin1Char('1');
}

// Example: Code values "5" then "0" in one answer leave the status at '1', because the first
// latched antwort_fehler.
void setze_erfolg()
{
    if (!antwort_fehler)
        uebertragungsstatus = QLatin1Char('0');
}

// A whole number, as the answers write their codes.
bool als_zahl(const QString &text, qlonglong &zahl)
{
    bool ok = false;
    zahl = text.trimmed().toLongLong(&ok);
    return ok;
}

// The meaning of a Code depends on its position in the document: the first is the transfer, the
// second the data check, the third the data stack; later ones are ignored. An empty code counts as
// "0". Example: "0" then "17" first sets '0', then logs "Daten sind fehlerhaft." and sets '1'.
void rueckgabecode(const XmlElement &element)
{
    ++code_zaehler;
    QString text = lies_tagwert(element);
    if (text.trimmed().isEmpty())
        text = QStringLiteral("0");
    qlonglong code = 0;
    bool fehlerhaft;
    if (als_zahl(text, code)) {
        fehlerhaft = code != 0;
    } else {
        // Example: "abc" is logged as an internal error and then handled like a non-zero code at
        // its position.
        protokoll_feld(QStringLiteral("Interner Fehler"),
                       QStringLiteral("Konnte Fehlernummer \"") + text + QStringLiteral("\" nicht entschschlüsseln"));
        // An unreadable code is no proof of success.
        fehlerhaft = true;
    }
    switch (code_zaehler) {
    case 1:
        if (fehlerhaft) {
            protokoll_feld(QStringLiteral("Datenübertragung"), QStringLiteral("Daten konnten nicht übertragen werden."));
            setze_fehler();
        } else {
            setze_erfolg();
        }
        break;
    case 2:
        if (fehlerhaft) {
            protokoll_feld(QStringLiteral("Datenprüfung"), QStringLiteral("Daten sind fehlerhaft."));
            setze_fehler();
        } else {
            setze_erfolg();
        }
        break;
    // At the third position only an error is acted on; a zero code changes neither the status nor
    // the protocol.
    case 3:
        if (fehlerhaft) {
            protokoll_feld(QStringLiteral("Datenstack"), QStringLiteral("Fehler im Datenstack"));
            protokoll_feld(QStringLiteral("Code"), text);
            setze_fehler();
        }
        break;
    default:
        break;
    }
}

// elternname is the name of the enclosing element. It lets a Code directly under Rueckgabe add the
// success lines.
void lstb_knoten(const XmlElement &element, const QString &elternname)
{
    const QString n = element.name();
    if (n == QLatin1String("TransferTicket")) {
        protokoll_feld(QStringLiteral("Transferticket"), lies_tagwert(element));
    } else if (n == QLatin1String("Testmerker")) {
        protokoll_testmerker(element);
    } else if (n == QLatin1String("EingangsDatum")) {
        protokoll_feld(QStringLiteral("Eingangsdatum"), datum_uhrzeit_text(lies_tagwert(element)));
    } else if (n == QLatin1String("Code")) {
        const QString text = lies_tagwert(element);
        protokoll_feld(QStringLiteral("Rückgabecode"), text);
        // The value is compared as text, so only an empty value or exactly "0" counts as success;
        // "00" counts as an error.
        if (!text.isEmpty() && text != QLatin1String("0")) {
            setze_fehler();
        } else {
            setze_erfolg();
            // After an error of the same answer "fehlerfrei" would be wrong.
            if (elternname == QLatin1String("Rueckgabe") && !antwort_fehler) {
                protokoll_feld(QStringLiteral("Rückgabetext"), QStringLiteral("Daten wurden fehlerfrei übertragen."));
                protokoll_feld(QString(), QStringLiteral("Starten Sie morgen die Protokollanforderung."));
                protokoll_feld(QString(), QStringLiteral("Fehlerhafte LStB-Eintragungen, werden erst bei der"));
                protokoll_feld(QString(), QStringLiteral("Protokollanforderung ausgewiesen !!"));
            }
        }
    } else if (n == QLatin1String("Text")) {
        protokoll_feld(QStringLiteral("Rückgabetext"), lies_tagwert(element));
    }
    // Children are visited after the element itself, each with this element's name as their parent
    // name.
    for (const XmlElement &kind : element.elemente())
        lstb_knoten(kind, n);
}

// DTStatus / NdBStatus: a code other than 0 (or one that is no number) is an error.
void status_code_pruefen(const QString &code)
{
    if (code.trimmed().isEmpty())
        return;
    qlonglong zahl = 0;
    if (!als_zahl(code, zahl) || zahl != 0)
        setze_fehler();
}

using Walker = void (*)(const XmlElement &);

// If loading fails, or an own frame was wanted and cannot open, it returns without touching the
// status or the protocol. strich sets the width of the rule under the header.
void steuer_rueckgabe(const QString &datei, bool eigene_ausgabe, const QString &titel, int leer, int strich)
{
    XmlDokument dok;
    if (!lade_xml_datei(dok, datei, QStringLiteral("Elster"), laufprotokoll()))
        return;
    if (eigene_ausgabe && !protokoll_rahmen_oeffnen(titel, leer))
        return;
    protokoll_zeile(strichlinie(strich, false));
    beginne_auswertung();
    for (const XmlElement &kind : dok.wurzel().elemente())
        werte_rueckgabeknoten_aus(kind);
    if (eigene_ausgabe)
        protokoll_rahmen_schliessen();
}

} // namespace

// Returns false when no open callback is set or it refuses. The list is cleared so the frame holds
// only this answer. The header is the title, leerzeichen(leerzeichen_anzahl) and the ten-character
// date, then a rule as long as the title and an empty line.
bool protokoll_rahmen_oeffnen(const QString &titel, int leerzeichen_anzahl)
{
    if (!protokoll_ausgabe.oeffnen || !protokoll_ausgabe.oeffnen())
        return false;
    protokoll_liste.clear();
    protokoll_zeile(titel + leerzeichen(leerzeichen_anzahl)
                    + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    protokoll_zeile(strichlinie(int(titel.size()), false));
    protokoll_zeile(QString());
    return true;
}

// Each collected line goes to druckeln, then schliessen ends the job; callbacks that are not set
// are skipped.
void protokoll_rahmen_schliessen()
{
    protokoll_ausgeben([](const QString &zeile) {
        if (protokoll_ausgabe.druckeln)
            protokoll_ausgabe.druckeln(zeile);
    });
    if (protokoll_ausgabe.schliessen)
        protokoll_ausgabe.schliessen();
}

// The LStA title has 35 characters and is followed by leerzeichen(35) and an 80-wide rule.
void protokoll_lsta_rueckgabe(const QString &antwortdatei, bool eigene_ausgabe)
{
    steuer_rueckgabe(antwortdatei, eigene_ausgabe, QStringLiteral("Lohnsteueranmeldung (Rückgabe LStA)"), 35, 80);
}

void protokoll_ustva_rueckgabe(const QString &antwortdatei, bool eigene_ausgabe)
{
    steuer_rueckgabe(antwortdatei, eigene_ausgabe, QStringLiteral("Umsatzsteuervoranmeldung (Rückgabe UStVA)"), 17,
                     65);
}

void protokoll_svz_rueckgabe(const QString &antwortdatei, bool eigene_ausgabe)
{
    steuer_rueckgabe(antwortdatei, eigene_ausgabe, QStringLiteral("Sondervorauszahlung (Rückgabedaten)"), 23, 65);
}

// Unlike steuer_rueckgabe, no rule follows the header, and the walk uses the LStB walker.
void protokoll_lstb_rueckgabe(const QString &antwortdatei, bool eigene_ausgabe)
{
    XmlDokument dok;
    if (!lade_xml_datei(dok, antwortdatei, QStringLiteral("Elster"), laufprotokoll()))
        return;
    if (eigene_ausgabe && !protokoll_rahmen_oeffnen(QStringLiteral("Lohnsteuerbescheinigung (Rückgabe LStB)"), 24))
        return;
    beginne_auswertung();
    for (const XmlElement &kind : dok.wurzel().elemente())
        werte_lstb_rueckgabeknoten_aus(kind);
    if (eigene_ausgabe)
        protokoll_rahmen_schliessen();
}

// Code elements go to rueckgabecode, which counts them across the whole document rather than per
// parent.
void werte_rueckgabeknoten_aus(const XmlElement &element)
{
    const QString n = element.name();
    if (n == QLatin1String("TransferTicket"))
        protokoll_feld(QStringLiteral("Transferticket"), lies_tagwert(element));
    else if (n == QLatin1String("EingangsDatum"))
        protokoll_feld(QStringLiteral("Eingangsdatum"), datum_uhrzeit_text(lies_tagwert(element)));
    else if (n == QLatin1String("Code"))
        rueckgabecode(element);
    else if (n == QLatin1String("Text"))
        protokoll_feld(QStringLiteral("Text"), lies_tagwert(element));
    else if (n == QLatin1String("Testmerker"))
        protokoll_testmerker_kurz(element);
    else if (n == QLatin1String("Zusatz"))
        protokoll_elsterinfo(element);
    for (const XmlElement &kind : element.elemente())
        werte_rueckgabeknoten_aus(kind);
}

void werte_lstb_rueckgabeknoten_aus(const XmlElement &element)
{
    lstb_knoten(element, QString());
}

// No frame is opened here. The status starts at '0', so only a DTStatus or NdBStatus code can turn
// it to '1'; Code elements are only logged.
void werte_antwortdatei_aus(const QString &antwortdatei)
{
    XmlDokument dok;
    if (!lade_xml_datei(dok, antwortdatei, QStringLiteral("Elster"), laufprotokoll()))
        return;
    beginne_auswertung();
    uebertragungsstatus = QLatin1Char('0');
    for (const XmlElement &kind : dok.wurzel().elemente())
        werte_antwortknoten_aus(kind);
}

void werte_antwortknoten_aus(const XmlElement &element)
{
    const QString n = element.name();
    if (n == QLatin1String("ProduktName")) {
        protokoll_feld(QStringLiteral("Produktname"), lies_tagwert(element));
    } else if (n == QLatin1String("ProduktVersion")) {
        protokoll_feld(QStringLiteral("Produktversion"), lies_tagwert(element));
    } else if (n == QLatin1String("Verfahren")) {
        protokoll_feld(QStringLiteral("Verfahren"), lies_tagwert(element));
    } else if (n == QLatin1String("DatenArt")) {
        protokoll_feld(QStringLiteral("Art"), lies_tagwert(element));
    } else if (n == QLatin1String("EingangsDatum")) {
        protokoll_feld(QStringLiteral("Eingangsdatum"), datum_uhrzeit_text(lies_tagwert(element)));
    } else if (n == QLatin1String("NutzdatenBlockStatus")) {
        // The ticket attribute also serves to look up the employee shown under it.
        const QString ticket = lies_attribut(element, QStringLiteral("nutzdatenTicket"));
        protokoll_zeile(strichlinie(80, true));
        protokoll_feld(QStringLiteral(" - Nutzdatenticket"), ticket);
        protokoll_feld(QStringLiteral("   Mitarbeiter"), mitarbeiter_zu_ticket(ticket));
    } else if (n == QLatin1String("Code")) {
        protokoll_feld(QStringLiteral("Rückgabecode"), lies_tagwert(element));
    } else if (n == QLatin1String("Text")) {
        protokoll_feld(QStringLiteral("Rückgabetext"), lies_tagwert(element));
    } else if (n == QLatin1String("Info")) {
        protokoll_feld(QStringLiteral("Info"), lies_tagwert(element));
    } else if (n == QLatin1String("DTStatus") || n == QLatin1String("NdBStatus")) {
        const QString code = lies_attribut(element, QStringLiteral("code"));
        status_code_pruefen(code);
        protokoll_feld(QStringLiteral(" - code"), code);
        protokoll_feld(QStringLiteral(" - Meldung"), lies_tagwert(element));
    } else if (n == QLatin1String("NdSFehler")) {
        protokoll_zeile(strichlinie(80, false));
        protokoll_feld(QStringLiteral(" - lfd. Nr."), lies_attribut(element, QStringLiteral("lfdNr")));
        protokoll_feld(QStringLiteral(" - Mitarbeiternummer"), lies_attribut(element, QStringLiteral("ordnungsMerkmal")));
        protokoll_feld(QStringLiteral(" - Fehlernummer"), lies_attribut(element, QStringLiteral("fehlerNummer")));
        protokoll_feld(QStringLiteral(" - Fehler"), lies_tagwert(element));
    }
    for (const XmlElement &kind : element.elemente())
        werte_antwortknoten_aus(kind);
}

// Lines go straight into protokoll_liste and the status goes to the caller's variable; a file that
// fails to load leaves both unchanged. The code is compared literally with "0", so an empty code
// sets '1'.
void werte_rueckgabe_aus(const QString &antwortdatei, QChar &status)
{
    XmlDokument dok;
    if (!lade_xml_datei(dok, antwortdatei, QStringLiteral("Elster"), laufprotokoll()))
        return;
    const XmlElement wurzel = dok.wurzel();
    QString ticket, code, text;
    suche_tagwert(wurzel, QStringLiteral("TransferTicket"), ticket);
    if (!ticket.trimmed().isEmpty())
        protokoll_liste.append(QStringLiteral("Transferticket : ") + ticket);
    suche_tagwert(wurzel, QStringLiteral("Code"), code);
    suche_tagwert(wurzel, QStringLiteral("Text"), text);
    if (code != QLatin1String("0")) {
        status = QLatin1Char('1');
        protokoll_liste.append(QStringLiteral("Fehlerauswertung :") + antwortdatei);
        protokoll_liste.append(QStringLiteral("Fehler :") + code);
    } else {
        status = QLatin1Char('0');
        protokoll_liste.append(QStringLiteral("Rueckgabeinfo :") + code);
        protokoll_liste.append(QStringLiteral("Fehler :") + code);
    }
    // The text is split into 80-character lines. Example: 170 characters give lines of 80, 80 and
    // 10; empty text still adds one empty line.
    while (text.size() > 80) {
        protokoll_liste.append(text.left(80));
        text.remove(0, 80);
    }
    protokoll_liste.append(text);
}

void protokoll_testmerker(const XmlElement &element)
{
    // After entferne_nullen, an empty rest means a full transfer. "22" and "222" have their own
    // texts, and any other rest is reported as a test transfer.
    const QString rest = entferne_nullen(lies_tagwert(element));
    QString wert;
    if (rest.isEmpty())
        wert = QStringLiteral("Daten vollständig übertragen!");
    else if (rest == QLatin1String("22"))
        wert = QStringLiteral("Daten nur testweise übertragen (ohne Weiterleitung an Bundesläneder)!");
    else if (rest == QLatin1String("222"))
        wert = QStringLiteral("Daten nur testweise übertragen (mit Weiterleitung an Bundesländer)!");
    else
        wert = QStringLiteral("Daten nur testweise übertragen!");
    protokoll_zeile(strichlinie(80, false));
    protokoll_feld(QStringLiteral("Übertragung"), wert);
    protokoll_zeile(strichlinie(80, false));
}

void protokoll_testmerker_kurz(const XmlElement &element)
{
    // Only a numeric, non-zero flag writes the line; text that is not a number or is 0 writes
    // nothing.
    qlonglong zahl = 0;
    if (als_zahl(lies_tagwert(element), zahl) && zahl != 0)
        protokoll_feld(QStringLiteral("Übertragung"), QStringLiteral("Daten wurden nur testweise übertragen!!"));
}

void protokoll_elsterinfo(const XmlElement &zusatz)
{
    // Only ElsterInfo children are written, each between empty lines. werte_rueckgabeknoten_aus
    // has no branch for ElsterInfo, so its later recursion writes nothing more for them.
    for (const XmlElement &kind : zusatz.elemente()) {
        if (kind.name() != QLatin1String("ElsterInfo"))
            continue;
        protokoll_zeile(QString());
        protokoll_feld(QStringLiteral("Information"), lies_tagwert(kind));
        protokoll_zeile(QString());
    }
}

} // namespace elster
