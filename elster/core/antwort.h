#pragma once
// Evaluation of the tax authority's stored answers: the answer's content goes
// into the transfer protocol (protokoll_liste) and the result decides
// uebertragungsstatus. Nothing is written to disk here; the filing job stores
// the period's status afterwards.
//
// Once an answer has reported an error, later success codes of the same
// answer do not turn it back into success, and a code that cannot be read as
// a number counts as an error.
#include "elster/core/xml_dokument.h"
#include <QChar>
#include <QString>
#include <functional>

namespace elster {

// Result of the current transfer: '2' not sent, '0' accepted, '1' error,
// '3' accepted as test (the data fetch also uses '4' to '6').
inline QChar uebertragungsstatus = QLatin1Char('2');

// Where a protocol with its own output goes (the archive views). The program
// installs the output engine here; without one nothing is printed and the
// evaluation does not run.
struct ProtokollAusgabe {
    std::function<bool()> oeffnen;                  // false: the user cancelled the device choice
    std::function<void(const QString &)> druckeln;  // one line
    std::function<void()> schliessen;
};
inline ProtokollAusgabe protokoll_ausgabe;

// Tax-return answers: the first three Code elements decide.
void protokoll_lsta_rueckgabe(const QString &antwortdatei, bool eigene_ausgabe);
void protokoll_ustva_rueckgabe(const QString &antwortdatei, bool eigene_ausgabe);
void protokoll_svz_rueckgabe(const QString &antwortdatei, bool eigene_ausgabe);
// Certificate answers: every Code element counts.
void protokoll_lstb_rueckgabe(const QString &antwortdatei, bool eigene_ausgabe);
// Answer to the protocol request: DTStatus and NdBStatus decide; employees are
// named through the ticket table of the protocol request.
void werte_antwortdatei_aus(const QString &antwortdatei);
// Registration and deregistration answers: the first Code of the document.
void werte_rueckgabe_aus(const QString &antwortdatei, QChar &status);

// Walkers, also used by the text protocols of sent files.
void werte_rueckgabeknoten_aus(const XmlElement &element);
void werte_lstb_rueckgabeknoten_aus(const XmlElement &element);
void werte_antwortknoten_aus(const XmlElement &element);

// Line pieces shared with the text protocols.
void protokoll_testmerker(const XmlElement &element);
void protokoll_testmerker_kurz(const XmlElement &element);
void protokoll_elsterinfo(const XmlElement &zusatz);

// The frame of a protocol with its own output: title line (title, blanks,
// today's date), a rule as long as the title, an empty line. False when the
// output device could not be opened.
bool protokoll_rahmen_oeffnen(const QString &titel, int leerzeichen_anzahl);
void protokoll_rahmen_schliessen();

} // namespace elster
