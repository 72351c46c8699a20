#pragma once
// The line-oriented output engine (module Ausgabe3): a caller opens a job,
// which asks for the device, writes text and lines, may force a page feed and
// closes the job. The engine counts lines, breaks pages, prints the empty top
// and bottom lines, asks for single sheets and retries after device errors.
//
// The members carry the engine state that the printer access, the line
// conversion and the device dialogs share; one engine serves one job at a time.
// Programs use the process-wide engine through the free functions below.

#include "foundation/ausgabe_geraete.h"
#include "foundation/druckpar.h"
#include "foundation/zeilenkonv.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace foundation {

// What the engine needs of the installation and the window layers. Missing
// interfaces make their devices unavailable (a job on them stays silent).
struct AusgabeUmgebung {
    QString konf7; // temporary folder, local path
    QString konf9; // per-user folder, local path
    std::uint16_t stationsnummer = 0; // workstation number of the network locking
    bool testmodus = false;           // AUTOTEST: fixed screen file "DRUCK.TMP", kept
    bool ohne_seitenhintergrund = false;   // per-user switch, column 11 of "flaguser.dat"
    bool bildschirm_ueber_windows = false; // shared switch for device 14
    // Maps a stored path (DOS code page, maybe Windows form) to a local path.
    std::function<QString(const QByteArray &)> pfad;
    // Opens byte channels to files (tests inject failing ones).
    std::function<std::unique_ptr<AusgabeKanal>(const QString &)> kanal;
    DruckDienst *druckdienst = nullptr;
    WindowsDrucker *windows = nullptr;
    Vorschau *vorschau = nullptr;
    TextAnzeige *browser = nullptr;
    DdeKlient *dde = nullptr;
    AusgabeDialoge *dialoge = nullptr;
};

// The umgebung with its defaults filled in: the AUTOTEST test mode, backslash
// paths, plain files and `lp`.
AusgabeUmgebung mitVorgaben(AusgabeUmgebung u);

// Lines per page on a Windows printer from the metrics of font 1 and the
// record's margins; -1 when the line height is 0.
int drucknettoAusMetrik(const DruckerMetrik &m, const DruckerSatz &satz);

class Ausgabe3 {
public:
    explicit Ausgabe3(AusgabeUmgebung umgebung = {});
    ~Ausgabe3();
    Ausgabe3(const Ausgabe3 &) = delete;
    Ausgabe3 &operator=(const Ausgabe3 &) = delete;

    AusgabeUmgebung &umgebung() { return u_; }

    // Start-up: reads the printer and form tables from konf[9].
    DruckparErgebnis lies_druckparam();

    // --- jobs
    bool open_drucker();
    bool oeffne_ausgabe(bool liste, const QByteArray &titel, bool mitKopien, std::uint16_t kopien);
    void drucke(const QByteArray &s);
    void druckeln(const QByteArray &s);
    void neue_seite();
    // Ends the job. False when the final write or the hand-off of the output
    // failed (the user has been told); the job is closed either way.
    bool close_drucker();

    bool waehle_listenausgabe(const QByteArray &titel, bool mitKopien);
    bool waehle_formularausgabe();

    bool ist_dosdruck() const { return dosdruck; }
    void setze_dosdruck(bool b) { dosdruck = b; }
    void setze_abbruchfenster(bool b) { abbruchfenster_anzeigen = b; }
    void setze_alternativ(bool b) { alternativ = b; }

    // Attribute switches.
    void breit(bool ein);
    void grundschrift(bool ein);
    void schmal(bool ein);
    void barcode(bool ein) { barcode_aktiv = ein; }

    // True when n more lines do not fit on the current page.
    bool check(int n) const { return druckakt + n > drucknetto; }
    // Lines per page of the job (at most 255).
    std::uint8_t lese_maxlaenge() const;

    void schreibe_steuertext(const QByteArray &s);
    void leerzeilen(int n);
    void seitenvorschub(bool schluss);

    // Font switches on the Windows printer canvas, n = 1..6.
    void druckerschrift_ein(int n);
    void druckerschrift_aus(int n);
    void formularschrift_ein(int n);
    void formularschrift_aus(int n);

    // --- tables
    DruckerTabelle drucker;
    FormularTabelle formular;

    // --- job state
    std::int32_t DruckError = 0;
    std::uint8_t formularwahl = 1;
    std::uint8_t zorviwahl = 0;
    std::uint8_t ausgabeziel = 0;
    std::int32_t druckakt = 0;
    std::int32_t drucknetto = 0;
    std::uint16_t seitennummer = 0;
    std::int32_t seitenlaenge = 0, kopfzeilen = 0, fusszeilen = 0;
    std::uint8_t einzug = 0;
    bool formfeed = false, einzelblatt = false;
    QByteArray ausgabename;   // capacity 100
    QByteArray zeilenpuffer;  // capacity 255
    bool abgebrochen = false; // the preview was cancelled
    std::uint16_t anzahl_kopien = 1;
    bool formularmodus = false;
    std::uint8_t schachtindex = 1;
    std::uint16_t dde_zeile = 0, dde_spalte = 0;
    std::array<QByteArray, 8> tsdaten; // head texts 1..8 (index 0 = text 1)

    // --- settings a caller may change before a job
    bool dosdruck = true;
    bool vorgabe_bildschirm = true;
    bool ausgabe_fragen = true;
    bool ohne_umwandlung = false;
    bool seite_auffuellen = true;
    bool nur_drucker = false;
    bool querformat = false;
    bool abbruchfenster_anzeigen = true;
    bool dde_modus = false;
    std::function<void()> vor_druckbeginn;
    std::function<void(int)> faxnummer_melden;

    // Carried for the callers; the engine itself does not read them.
    bool f_zeilenhoehe_einstellen = true;
    std::uint16_t logoseitennr = 1;
    bool alternativ = false;
    bool barcode_aktiv = false;

    SchriftStapel schriften;

    // Path of the screen file of the running (or last) job.
    QString bildschirmdatei() const { return bildschirmdatei_; }

private:
    void schalte_schriftart(bool ein, QByteArray (DruckerSatz::*dosEin)() const,
                            QByteArray (DruckerSatz::*dosAus)() const, char warteEin, char warteAus, int schrift);
    class Zeilenschreiber;
    friend class Zeilenschreiber;

    bool oeffne_geraet(bool mitKopien);
    bool oeffne_dos_drucker(const DruckerSatz &satz);
    void oeffne_windows_drucker(const DruckerSatz &satz, bool mitKopien);
    bool oeffne_datei();
    bool oeffne_bildschirm();
    void oeffne_warteschlange();
    void oeffne_vorschau();
    void seitenwerteAus(const DruckerSatz &satz);

    // Runs a device operation under the retry rule; the result is in DruckError.
    int mitWiederholung(const std::function<int()> &op);
    bool pruefe_druckerfehler(int code);
    int kanalOeffnen(bool anhaengen);
    int schreibeGeraet(const QByteArray &bytes);
    void schreibeWindowsText(const QByteArray &s, bool zeilenende);
    void kopfzeilenSchreiben();
    void fusszeilenSchreiben();
    void seitenhintergrund(bool erste);
    void waehle_schacht(int n);
    void melde_faxnummer();
    void sendeDde(const QByteArray &s);
    bool istWindowsDrucker() const;
    bool dosOderVorschau() const;
    KonvKontext konvKontext() const;
    void meldung(const QString &text);

    AusgabeUmgebung u_;
    std::unique_ptr<AusgabeKanal> kanal_;
    std::unique_ptr<Zeilenschreiber> zeilenschreiber_;
    QString bildschirmdatei_;
    bool abbruchfenster_ = false;
    bool windowsOffen_ = false;
};

// The process-wide engine of a program.
Ausgabe3 &ausgabe3();

// Start-up of the engine after lies_konfig, lies_flags and lies_flaguser (and
// after the network start, for the station number of the screen file): the
// folders konf[7] and konf[9], DOS print from "flag.dat", the page-background
// switch of "flaguser.dat", then the printer and form tables. A table that
// cannot be read is a fatal file error (message, end of the program); false
// is returned only when a test replaced the end of the program.
bool ausgabe_starten(Ausgabe3 &a = ausgabe3());

inline bool open_drucker() { return ausgabe3().open_drucker(); }
inline bool oeffne_ausgabe(bool liste, const QByteArray &titel, bool mitKopien, std::uint16_t kopien)
{
    return ausgabe3().oeffne_ausgabe(liste, titel, mitKopien, kopien);
}
inline void drucke(const QByteArray &s) { ausgabe3().drucke(s); }
inline void druckeln(const QByteArray &s) { ausgabe3().druckeln(s); }
inline void neue_seite() { ausgabe3().neue_seite(); }
inline bool close_drucker() { return ausgabe3().close_drucker(); }
inline bool ist_dosdruck() { return ausgabe3().ist_dosdruck(); }
inline void setze_dosdruck(bool b) { ausgabe3().setze_dosdruck(b); }
inline void breit(bool ein) { ausgabe3().breit(ein); }
inline void grundschrift(bool ein) { ausgabe3().grundschrift(ein); }
inline void schmal(bool ein) { ausgabe3().schmal(ein); }
inline bool check(int n) { return ausgabe3().check(n); }

} // namespace foundation
