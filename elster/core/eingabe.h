#pragma once
// The input data files that the payroll and accounting programs leave for a
// filing (root element "DatenTeil"): the checks of the tax data version and
// the header, and the normalisation of the supplier texts, each rewriting
// the file in place before it is sent.

#include <QString>

namespace elster {

// The version of NutzdatenHeader that every filing job sets.
inline constexpr const char *nutzdatenheader_version = "10";

// The name stem of a filing kind's input file ("LSTA", "USTVA", "DFV",
// "LSTB", "elo2an", "elo2ab"); empty for other kinds.
QString eingabe_namensstamm(int art);
// The program named in the version message: "Lohnbuchhaltungsprogramm"
// (kind 1), "Finanzbuchhaltungsprogramm" (kinds 2 and 7); empty otherwise.
QString eingabe_programmname(int art);
// The Anmeldungssteuern version that a tax year requires; empty for a year
// this program does not know.
QString anmeldungssteuern_version(int steuerjahr);
// The expected version for the tax year of a tax return (kinds 1, 2, 7).
// For an unknown year shows "... für Jahr <jahr> nicht integriert!" and
// returns an empty text; the job then ends before any file is opened.
QString pruefe_steuerjahr(int art, const QString &steuerjahr);

// True when the first Anmeldungssteuern carries exactly the expected version.
// Never writes the file.
bool pruefe_datendatei_version(const QString &version, const QString &datei, const QString &programmname);
// Sets the version attribute of the first NutzdatenHeader and writes the
// file back (also when none was found, not after a read error).
bool pruefe_nutzdatenheader(const QString &version, const QString &datei);
// Normalises every DatenLieferant text of the headers, writes the file back
// without CR LF pairs and tabs.
bool lies_datendatei(const QString &datei);

} // namespace elster
