#pragma once
// The transfer protocol: the lines that a filing job, a fetch request or an
// answer evaluation collects while it runs, printed once at the job's end.
// A second list collects the text protocols of fetched change lists.

#include "elster/core/verbindung_protokoll.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace elster {

// Both lists live for the whole run of the program.
inline QStringList protokoll_liste;
inline QStringList abholprotokoll;

// While true every text that goes into either list is cut to 255 characters
// and passed through the DOS code page (as the DOS printers see it).
inline bool protokoll_ascii = false;

// Header values of the data fetch (texts YYYYMMDD, restriction "alle" or
// "neue"); emptied by the preparation of every job.
inline QString abholzeitraum_von;
inline QString abholzeitraum_bis;
inline QString abholeinschraenkung;

// Set once the HTTP transfer posted data over an established connection.
inline bool verbindung_benutzt = false;

// The product version identifier in the header; the data fetch requests
// send the same text as ProduktVersion.
inline constexpr const char *produkt_version = "V13.0100";

// The text as it goes into a list (see protokoll_ascii).
QString protokoll_text(const QString &text);

void protokoll_zeile(const QString &text);
// Appends the text and shows it in a message box.
void protokoll_meldung(const QString &text);
// Label column of 30 characters and the value, wrapped at 50 characters; a
// blank value adds nothing.
void protokoll_feld(const QString &label, const QString &wert);
// Pieces of at most 80 characters in the DOS code page; pieces of a longer
// text end in a carriage return.
void protokoll_zeile_umbrochen(const QString &text);
void abholprotokoll_zeile(const QString &text);
void abholprotokoll_feld(const QString &label, const QString &wert);
// Keeps the first n+1 lines.
void protokoll_kuerzen(int n);

// Empties the list and writes the header; dritte_zeile may be empty.
void protokoll_kopf(const QString &titel, const QString &zweite_zeile, const QString &dritte_zeile = {});
// The supplier block from the supplier record (lies_datenlieferant).
void protokoll_lieferant();
void meldung_uebertragung_gescheitert(const QString &grund);
// Also shows a message and switches the hang-up question off for this run.
void meldung_fehler_uebertragung();
// Writes every line (cut to 255) to the open output job, then empties the list.
void protokoll_ausgeben(const std::function<void(const QString &)> &druckeln);
void zeige_fehler(const QString &text);
// Asks whether the internet connection shall be hung up; true when the user
// said yes. There is no dial-up connection to hang up on this platform.
bool frage_verbindung_trennen();

QString leerzeichen(int n);
QString strichlinie(int n, bool doppelt);
// "YYYYMMDD" -> "DD.MM.YYYY"; "YYYYMMDDhhmm" adds "  hh:mm Uhr".
QString datum_uhrzeit_text(const QString &text);

// The suite's ANSI -> DOS conversion applied to Unicode text: the text as a
// DOS device shows it (characters of Windows-1252 only).
QString ansi_nach_dos(const QString &text);

// The run's protocol as the transfer routines see it: lines go into
// protokoll_liste, messages to the user through the Ui.
class LaufProtokoll : public TransferProtokoll {
public:
    void zeile(const QString &text) override { protokoll_zeile(text); }
    void meldung(const QString &text) override { protokoll_meldung(text); }
    void zeige_fehler(const QString &text) override { elster::zeige_fehler(text); }
};

inline LaufProtokoll &laufprotokoll()
{
    static LaufProtokoll p;
    return p;
}

} // namespace elster
