#pragma once
// Module sysinfo: the system-information report for support. The report is
// built as text lines from the values gathered here; the program hands the
// lines to the output engine (or shows them) itself.
//
// Lines of the report that only Windows has are not written: the network
// driver (Netware / MS-Net) and its type number, the compiler line
// "D11-Version", "für Win-64", "NT Cache/Locking aktiviert", "wp5" and
// "ZORVI-AERO aktiv/deaktiv". The Windows version lines become the
// operating system, kernel and architecture lines.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace foundation {

// One line of the report; wide lines are printed in wide print.
struct InfoZeile {
    QString text;
    bool breit = false;
    bool operator==(const InfoZeile &) const = default;
};

// Everything the report shows.
struct SysinfoDaten {
    bool konfImAktuellenVerzeichnis = false; // "konf.dat" lies in the current directory
    QString konfigPfad;                      // where "konf.dat" was read
    QStringList konf;                        // konf[1] .. konf[12] (as written in "konf.dat")
    QString programmdatei;                   // full path of the running program
    QString aktuellesVerzeichnis;
    QDateTime programmdatum;                 // invalid: no line
    bool dosdruck = false;
    std::uint16_t station = 0;
    int stationen = 0;
    bool dbneu = false;
    QString betriebssystem;
    QString kernel;
    QString architektur;
    bool basiswaehrungEuro = false;
    QString weh;                             // currency text when the base is not EURO
    QString computername;
    QString anwendername;
    bool remote = false;
    QString clientname;
    QDate tagesdatum;
    QString dbProtokoll;                     // empty: no line
};

// Gathers the values of the running program: the host values, the
// installation's directories and options of module hdinit and the station of
// module netzwerk. `dosdruck` is the output engine's printing mode.
SysinfoDaten sammle_sysinfo(bool dosdruck = false);

// The report's lines.
QList<InfoZeile> systeminfo_zeilen(const SysinfoDaten &daten);
// The lines as one text, each ended by "\n".
QString systeminfo_text(const QList<InfoZeile> &zeilen);

// The program-date line: "Programmdatum : dd.mm.yyyy       Uhrzeit : hh:nn:ss";
// empty for an invalid time.
QString SchreibeProgrammdatum(const QDateTime &zeit);

} // namespace foundation
