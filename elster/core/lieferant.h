#pragma once
// The data supplier named in every transfer, read from the client and year
// file "elsterlink.ini" of the payroll or accounting program, and the small
// conversions that several protocols share.

#include "elster/core/sb_fehler.h" // texts of the crypto error codes

#include <QString>

#include <array>

namespace elster {

// The supplier record as last read by lies_datenlieferant.
struct Datenlieferant {
    QString name;            // 40
    QString ansprechpartner; // 25
    QString telefon;         // 25
    QString email;           // 150
    QString ort;             // 25
    QString plz;             // 10
    QString strasse;         // 25
    QString land;            // 25
};
inline Datenlieferant datenlieferant;

// The period names as last read by lies_periodennamen (10 characters each).
inline std::array<QString, 12> periodennamen;
// The twelve month names, padded to 10 characters.
const std::array<QString, 12> &monatsnamen();

// The client and year file in a client's year folder (found without regard
// to case); the folder is a local path.
QString jahresdatei(const QString &ordner);

// Fills the supplier record from the folder's client and year file and
// returns the supplier text of the transfer header ("name;town;...").
QString lies_datenlieferant(const QString &ordner);
// The text made safe for the transfer header: XML special characters as
// entities, umlauts spelled out, anything outside the allowed set dropped.
QString bereinige_xml_text(const QString &text);
// Fills periodennamen from section "ledgazeitraum" of the folder's file.
void lies_periodennamen(const QString &ordner);
// Number, blank and name from "id_elster2.txt" in the payroll year folder;
// number + " unbekannter Mitarbeiter" when not found.
QString lies_mitarbeitername(const QString &nummer, const QString &lohn_jahresordner);
// The amount text with two decimals (cut, not rounded).
QString betrag_text(const QString &betrag);
// The text trimmed of blanks and right-aligned in the width.
QString rechtsbuendig(const QString &text, int breite);
// Moves the progress bar to the step counter and counts it up. `schritte` is
// the number of steps that makes 100 percent (0: the bar does not move).
void fortschritt(int &schritt, int schritte);

} // namespace elster
