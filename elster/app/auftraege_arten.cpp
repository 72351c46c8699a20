/*
 * Keeps one fixed row per filing job kind and answers three questions from it: which row belongs
 * to a kind number, which Testmerker a transfer carries, and whether and under which Vorgang the
 * envelope is signed. jobart() is the only way into the table, and the other functions take the
 * row it returns together with the dialog's switches and year text, so a caller looks the kind up
 * first and then derives its header values from that row.
 */
#include "elster/app/auftraege_arten.h"

#include <array>
#include <stdexcept>

namespace elster_app {

namespace {

using W = Antwortweg;

// Rows are found by their first field, not by position. Kind 7 shares envelope kind 2 and the VAT
// request values with kind 2 but has 11 steps instead of 10. Kind 4's row allows no signing and
// has an empty Testmerker.
const std::array<Jobart, 7> kArten{{
    {1, 1, 10, true, "ElsterAnmeldung", "LStA", "send-Auth", "send-NoSig", "700000004", "/ElsterAnmeldung", 1, true,
     "Lohnbuchhaltung", true, "Übergabe Lohnsteueranmeldung", true, false,
     "Fehler : Die Lohnsteuerdatei hat einen falschen Aufbau!", false, "Transport Schlüssel erzeugt", false,
     "XML-Datei für Lohnsteueranmeldung erzeugt", false, true, W::Anmeldung, true},
    {2, 2, 10, true, "ElsterAnmeldung", "UStVA", "send-Auth", "send-NoSig", "700000004", "/ElsterAnmeldung", 13,
     false, "Finanzbuchhaltung", true, "Übergabe Umsatzsteuervoranmeldung", true, false,
     "Fehler : Die Umsatzsteuerdatei hat einen falschen Aufbau!", false, "Schlüssel erzeugt", false,
     "XML-Datei für Umsatzsteuervoranmeldung erzeugt", false, false, W::Umsatzsteuer, false},
    {7, 2, 11, true, "ElsterAnmeldung", "UStVA", "send-Auth", "send-NoSig", "700000004", "/ElsterAnmeldung", 13,
     false, "Finanzbuchhaltung", true, "Übergabe Umsatzsteuersondervorauszahlung", true, false,
     "Fehler : Die Sondervorauszahlungsdatei hat einen falschen Aufbau!", false, "Schlüssel erzeugt", false,
     "XML-Datei für Umsatzsteuersondervorauszahlung erzeugt", false, true, W::Umsatzsteuer, false},
    {3, 3, 11, true, "ElsterLohn", "LStB", "send-Auth-Offline", "send-NoSig-Offline", "220000000", "/ElsterLohn", 1,
     true, "Lohnbuchhaltung", false, "Übergabe Lohnsteuerbescheinigungen", false, true, "Fehler beim lesen Datei ",
     true, "Schlüssel erzeugt", true, "XML-Datei erzeugt", true, true, W::Bescheinigung, true},
    {4, 4, 13, false, "ElsterLohn", "LStB", "send-NoSig", "send-NoSig", "", "/ElsterLohn", 1, true,
     "Lohnbuchhaltung", false, "Protokollanforderung Lohnsteuerbescheinigung", true, false, "", false,
     "Transport Schlüssel erzeugt", false, "XML-Datei zur Protokollanforderung erzeugt.", false, true,
     W::Anmeldung, false},
    {8, 8, 10, true, "ElsterLohn2", "DUeAnmelden", "send-Auth", "send-NoSig", "700000001", "/ElsterAnmeldung", 1,
     true, "Lohnbuchhaltung", false, "Übergabe Anmeldebescheinigung", false, true, "Fehler beim Lesen Datei ", true,
     "Schlüssel erzeugt", true, "XML-Datei erzeugt", true, true, W::Meldung, true},
    {9, 9, 10, true, "ElsterLohn2", "DUeAbmelden", "send-Auth", "send-NoSig", "700000001", "/ElsterAnmeldung", 1,
     true, "Lohnbuchhaltung", false, "Übergabe Abmeldebescheinigung", false, true, "Fehler beim lesen Datei ", true,
     "Schlüssel erzeugt", true, "XML-Datei erzeugt", true, true, W::Meldung, true},
}};

} // namespace

const Jobart &jobart(int art)
{
    // This is a linear search over the seven rows; any kind without a row, such as 6, 12 or 13
    // from the parameter dialog, ends in std::out_of_range.
    for (const Jobart &j : kArten)
        if (j.art == art)
            return j;
    throw std::out_of_range("Unbekannte Übertragungsart");
}

QString testmerker_fuer(const Jobart &j, bool test)
{
    // A test of kind 4 therefore yields an empty string, since its row holds none.
    return test ? QString::fromLatin1(j.testmerker_test) : QStringLiteral("0");
}

bool wird_signiert(const Jobart &j, bool signieren, const QString &jahr)
{
    // Kind 4 is never signed, whatever the switch says.
    if (!j.signieren_erlaubt || !signieren)
        return false;
    // Text comparison, as the year box holds four digits.
    return j.art != 3 || jahr >= QLatin1String("2007");
}

QString vorgang_fuer(const Jobart &j, bool signieren, const QString &jahr)
{
    // Example: kind 3 with signing on and year "2006" gets "send-NoSig-Offline"; with "2007" it
    // gets "send-Auth-Offline".
    return QString::fromLatin1(wird_signiert(j, signieren, jahr) ? j.vorgang_signiert : j.vorgang_unsigniert);
}

} // namespace elster_app
