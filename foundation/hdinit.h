#pragma once
// Installation configuration (module hdinit): the thirteen directories of
// "konf.dat", the installation options and currency of "flag.dat", the
// per-user options of "flaguser.dat", VAT rate and DM-EURO factor of "mw".
// Texts are short strings of DOS code-page bytes; directories are held as the
// installer wrote them ("C:\ZORVI\") and mapped with konfPfad / lokalerPfad.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

namespace foundation {

// konf[1] .. konf[13]; index 0 unused. Each a directory ending in "\".
inline std::array<QByteArray, 14> konf;
// Where "konf.dat" was found (capacity 250; a local path ending in "/").
inline QByteArray konfig_pfad;

// Currency symbols in two, three and four characters.
inline QByteArray weh = "DM";
inline QByteArray wehFremd = "EU";
inline QByteArray weh3 = "DM ";
inline QByteArray weh3Fremd = "EUR";
inline QByteArray weh4 = "DM  ";
inline QByteArray weh4Fremd = "EURO";

// Per-user options of "flaguser.dat" (column n -> fu_spalten).
inline bool fu_spalte1 = false, fu_spalte2 = false, fu_spalte3 = false, fu_spalte4 = false,
            fu_spalte5 = false, fu_spalte6 = false, fu_spalte8 = false, fu_spalte9 = false,
            fu_spalte10 = false, fu_spalte11 = false, fu_spalte12 = false, fu_spalte13 = false,
            fu_spalte14 = false, fu_spalte15 = false, fu_spalte16 = false, fu_spalte18 = false,
            fu_spalte19 = false, fu_spalte21 = false;
inline char fu_modus = '0'; // '0'..'3'
inline bool fu_aus1 = false, fu_aus2 = false, fu_aus3 = false;

// Installation options of "flag.dat" line 1 (column n -> f_spalten).
inline bool f_spalte13 = false;
inline std::uint8_t f_stufe18 = 0;
inline bool f_spalte20 = false, f_spalte22 = false, f_spalte29 = false, f_spalte36 = false,
            f_spalte49 = false, f_spalte51 = false;
// Column 40 holds "0": the output engine prints in DOS mode (it takes this
// over through setze_dosdruck at its start).
inline bool flag_dosdruck = false;
inline bool f_dbneu = false;       // column 50: extended database format
inline bool f_ntcache = false;     // column 53: "NT Cache/Locking aktiviert"
inline bool f_basiswaehrung_euro = false; // column 54
inline bool f_spalte63 = false, f_spalte64 = false, f_spalte66 = false, f_spalte67 = false,
            f_spalte69 = false, f_spalte70 = false, f_spalte76 = false, f_spalte77 = false;
inline char f_zeichen78 = '0';
inline bool f_zusatz = false;
// Switches of lines 2 to 5 and the codes of line 6.
inline bool f_kp = false, f_sp = false;
inline QByteArray flag_code3, flag_code4;

// VAT rate from "mw" (the DM-EURO factor is eurofaktor of allgemei).
inline double mehrwert = 0;

// Names of the material and service data files (column 50 switches to the
// extended ones) and the extensions of the data files (EURO base currency
// switches them).
inline QByteArray materialdatei = "MATERIAL";
inline QByteArray leistungsdatei = "LEISTUNG";
inline QByteArray ext_dat = "DAT", ext_ix = "IX", ext_dia = "DIA", ext_sav = "SAV";
inline QByteArray lohndatei = "lohn.dat", gemeindatei = "gemein.dat", edeldatei = "edel.dat",
                  protdatei = "prot.dat", rabuchdatei = "rabuch.dat", rabuch2datei = "rabuch.dus";
inline QByteArray ext_index = ".DIA";

// Reads "konf.dat" from the installation folder (platform/sys), else from the
// same path without "program files\". True when line 12 named a client
// directory with "@". A missing file is fatal (iocheck).
bool lies_konfig();
// konfig_pfad without "program files (x86)\" or "program files\" (first
// occurrence, any case); stored back.
QByteArray entferne_programmpfad();
// Reads "flaguser.dat" in konf[9] (missing = all off); returns its 40 columns.
QByteArray lies_flaguser();
// Reads "flag.dat" in konf[1], sets options and currencies, then lies_mw;
// returns line 1.
QByteArray lies_flags();
// Reads "mw" in konf[1] and checks the DM-EURO factor.
void lies_mw();

// The local directory of konf[n] (1..13), ending in "/"; empty for other n.
QString konfPfad(int n);

// Puts every variable of this module back to its start value (tests, and a
// program that reads another installation).
void hdinit_zuruecksetzen();

} // namespace foundation
