/*
 * Runs one output job at a time, from the device choice through line and page handling to the
 * close. A job is opened with oeffne_ausgabe or open_drucker, which asks the dialogs for a target
 * and has oeffne_geraet set the page values and open a byte channel or the Windows printer. The
 * caller then writes with drucke and druckeln, can force a page with neue_seite and ends with
 * close_drucker. Those calls share the member state: DruckError (nonzero silences all later
 * writes), druckakt against drucknetto for page breaks, and zeilenpuffer, which collects text in
 * DOS print and preview. Device errors go through the retry rule, which asks the user until the
 * operation succeeds or the user gives up.
 */
#include "foundation/ausgabe.h"

#include "foundation/allgemei.h"
#include "foundation/ausgabe_hilfen.h"
#include "foundation/hdinit.h"
#include "foundation/netzwerk.h"
#include "foundation/pfad.h"
#include "foundation/tpstring.h"
#include "foundation/ui.h"
#include "platform/sys/sys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cmath>

namespace foundation {

namespace {

// Every line end the engine writes is CR LF, on screen files and queue files too.
const QByteArray kZeilenende("\r\n");

// DOS bytes for a message box.
QString anzeige(const QByteArray &dos) { return dosText(dos); }

// A stored path (DOS code page, Windows form) as a local path of the installation.
QString standardPfad(const QByteArray &gespeichert) { return lokalerPfad(asciitoansistr(Trim(gespeichert))); }

// A port that names a device of the print service rather than a file.
bool istDruckerPort(const QByteArray &anschluss)
{
    // Matches a whole port name with a single digit 1..9, in any case, such as "lpt1" or "COM3";
    // "LPT10" does not match.
    static const QRegularExpression port(QStringLiteral("^(LPT[1-9]|COM[1-9]|PRN|AUX)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // A trailing colon is dropped before matching, so "LPT1:" counts as a port and "C:\AUS.PRN"
    // does not.
    QString p = QString::fromLatin1(Trim(anschluss));
    if (p.endsWith(u':'))
        p.chop(1);
    return port.match(p).hasMatch();
}

// The preview as a byte channel of the job.
class VorschauKanal : public AusgabeKanal {
public:
    explicit VorschauKanal(Vorschau &v) : v_(v) {}
    int oeffnen(bool) override { return 0; }
    // Every call returns 0, so writes to the preview never start the retry question.
    int schreibe(const QByteArray &bytes) override
    {
        v_.schreibe(bytes);
        return 0;
    }
    int flush() override { return 0; }
    int schliessen() override { return 0; }

private:
    Vorschau &v_;
};

} // namespace

// The test mode can only be switched on here and is never cleared; each missing hook gets a plain
// default.
AusgabeUmgebung mitVorgaben(AusgabeUmgebung u)
{
    if (platform::sys::testMode())
        u.testmodus = true;
    if (!u.pfad)
        u.pfad = standardPfad;
    if (!u.kanal)
        u.kanal = [](const QString &p) { return dateiKanal(p); };
    if (!u.druckdienst) {
        // One function-local lp service serves every engine that has no service of its own.
        static LpDruckDienst lp;
        u.druckdienst = &lp;
    }
    return u;
}

int drucknettoAusMetrik(const DruckerMetrik &m, const DruckerSatz &satz)
{
    // A line's height is font height plus external leading; zero or less cannot divide the page
    // and gives -1.
    const int zeilenhoehe = m.tmHeight + m.tmExternalLeading;
    if (zeilenhoehe <= 0)
        return -1;
    // Centimetres are converted to device pixels and rounded, for example 1.27 cm at 300 dpi gives
    // 150.
    auto pixel = [&](double cm) { return int(std::nearbyint(cm / 2.54 * m.vertikaleAufloesung)); };
    int nutzbar = m.seitenhoehe - pixel(satz.rand_oben()) - pixel(satz.rand_unten());
    // When the lines do not fill the usable height exactly, the descent and leading of the last
    // line are taken off first. For example, height 50 plus leading 10 gives 60; a page of 3300
    // minus margins of 150 and 300 leaves 2850; 2850 % 60 is 30, so with descent 12 it becomes
    // 2828, and 2828 / 60 gives 47 lines.
    if (nutzbar % zeilenhoehe != 0)
        nutzbar -= m.tmDescent + m.tmExternalLeading;
    return nutzbar / zeilenhoehe;
}

// Receives Windows-printer lines: text to the printer, font sequences to the
// engine's font switches.
class Ausgabe3::Zeilenschreiber : public WindowsZeilenZiel {
public:
    explicit Zeilenschreiber(Ausgabe3 &a) : a_(a) {}
    void schreibeText(const QByteArray &ansi) override
    {
        if (auto *w = drucker())
            w->schreibeText(ansi);
    }
    void zeilenende() override
    {
        if (auto *w = drucker())
            w->zeilenende();
    }
    void flush() override
    {
        if (auto *w = drucker())
            w->flush();
    }
    void druckerschrift(int n, bool ein) override { ein ? a_.druckerschrift_ein(n) : a_.druckerschrift_aus(n); }
    void formularschrift(int n, bool ein) override
    {
        ein ? a_.formularschrift_ein(n) : a_.formularschrift_aus(n);
    }
    void grundschriftMessen(bool ein) override { a_.grundschrift(ein); }
    bool mitGrundschriftMessen() const override
    {
        // formularwahl is clamped to 1..10 so that a value that was never set still picks a valid
        // form record.
        return a_.formular[std::clamp<int>(a_.formularwahl, 1, 10)].grundschrift_messen();
    }
    int zeichenbreite() override
    {
        auto *w = drucker();
        return w ? w->zeichenbreite() : 0;
    }
    void zeichneGrafikelement(const QByteArray &zeile, int breite) override
    {
        if (auto *w = drucker())
            w->zeichne_grafikelement(zeile, breite);
    }

private:
    // Text reaches the canvas only while a printer target is active and the Windows printer was
    // opened; in any other case the line writers' output is dropped and zeichenbreite reports 0.
    WindowsDrucker *drucker() const
    {
        return ziel::istDrucker(a_.ausgabeziel) && a_.windowsOffen_ ? a_.u_.windows : nullptr;
    }
    Ausgabe3 &a_;
};

// zeilenschreiber_ holds a reference to this engine; that reference stays valid because the engine
// can be neither copied nor assigned.
Ausgabe3::Ausgabe3(AusgabeUmgebung umgebung)
    : u_(mitVorgaben(std::move(umgebung))), zeilenschreiber_(std::make_unique<Zeilenschreiber>(*this))
{
}

Ausgabe3::~Ausgabe3() = default;

DruckparErgebnis Ausgabe3::lies_druckparam()
{
    // The form table is read only after the printer table has been read without error, and the
    // first error is returned.
    DruckparErgebnis e = lies_druckerdatei(u_.konf9, drucker);
    if (!e.ok())
        return e;
    return lies_formulardatei(u_.konf9, formular);
}

void Ausgabe3::meldung(const QString &text) { ui().message(QStringLiteral("Hinweis"), text, MessageKind::Information); }

bool Ausgabe3::istWindowsDrucker() const { return !dosdruck && ziel::istDrucker(ausgabeziel); }

bool Ausgabe3::dosOderVorschau() const { return dosdruck || ausgabeziel == ziel::vorschau; }

KonvKontext Ausgabe3::konvKontext() const
{
    KonvKontext k;
    k.ausgabeziel = ausgabeziel;
    k.dosdruck = dosdruck;
    k.ohne_umwandlung = ohne_umwandlung;
    // satz is null when no printer record is chosen (zorviwahl 0 or above 10); satz8 always points
    // to record 8, the file record.
    k.satz = zorviwahl >= 1 && zorviwahl <= 10 ? &drucker[zorviwahl] : nullptr;
    k.satz8 = &drucker[8];
    return k;
}

// ---------------------------------------------------------------- device choice

bool Ausgabe3::waehle_listenausgabe(const QByteArray &titel, bool mitKopien)
{
    formularwahl = 1;
    // Checks the printer assigned to the list form: 0 only warns and still goes on to the dialog;
    // printers 1..7 without a port and file record 8 without an output file end the choice with
    // false.
    const int p = formular[1].drucker_nr();
    if (p == 0) {
        meldung(QStringLiteral("Dem Listenformular ist kein Drucker zugeordnet"));
    } else if (p >= 1 && p <= 7 && drucker[p].anschluss().isEmpty()) {
        meldung(QStringLiteral("Dem Listenformular-Drucker ist keine Ausgabeschnittstelle zugeordnet"));
        return false;
    } else if (p == 8 && drucker[8].ausgabedatei().isEmpty()) {
        meldung(QStringLiteral("Der Listenformular-Datei ist keine Ausgabedatei zugeordnet"));
        return false;
    }
    // Without dialogs no device can be chosen, so the job does not open.
    if (!u_.dialoge)
        return false;
    AusgabeDialoge::ListenVorgabe v;
    v.titel = titel;
    // The screen is offered as the default only when the job is not limited to printers.
    v.bildschirm = !nur_drucker && vorgabe_bildschirm;
    v.mitKopien = mitKopien && !dosdruck;
    v.kopien = anzahl_kopien;
    const AusgabeWahl w = u_.dialoge->listenDialog(v);
    zorviwahl = std::uint8_t(w.zorviwahl);
    if (v.mitKopien)
        anzahl_kopien = std::uint16_t(w.kopien);
    // The chosen device number is also the target code. The screen and queue flags then override
    // it in that order, so the queue wins if both are set.
    ausgabeziel = zorviwahl;
    if (w.bildschirm)
        ausgabeziel = ziel::bildschirm;
    if (w.warteschlange)
        ausgabeziel = ziel::warteschlange;
    // After each choice the screen is the default again for the next job.
    vorgabe_bildschirm = true;
    return w.ok;
}

bool Ausgabe3::waehle_formularausgabe()
{
    if (!u_.dialoge)
        return false;
    const AusgabeWahl w = u_.dialoge->formularDialog(vorgabe_bildschirm);
    // The form number is clamped to 1..10, so an out-of-range answer from the dialog still picks a
    // valid form record.
    formularwahl = std::uint8_t(std::clamp(w.formularwahl, 1, 10));
    zorviwahl = std::uint8_t(w.zorviwahl);
    ausgabeziel = zorviwahl;
    // File output always uses printer record 8. The later flags override earlier ones, so preview
    // beats queue, queue beats screen and screen beats file.
    if (w.datei) {
        ausgabeziel = ziel::datei;
        zorviwahl = 8;
    }
    if (w.bildschirm)
        ausgabeziel = ziel::bildschirm;
    if (w.warteschlange)
        ausgabeziel = ziel::warteschlange;
    if (w.vorschau)
        ausgabeziel = ziel::vorschau;
    // These checks only warn and never refuse the job. The screen default is set back only when
    // the printer assignment is complete.
    if (zorviwahl == 0)
        meldung(QStringLiteral("Dem Formular ist kein Drucker zugeordnet"));
    else if (zorviwahl >= 1 && zorviwahl <= 7 && drucker[zorviwahl].anschluss().isEmpty())
        meldung(QStringLiteral("Dem Formular-Drucker ist keine Ausgabeschnittstelle zugeordnet"));
    else
        vorgabe_bildschirm = true;
    return w.ok;
}

// ---------------------------------------------------------------- retry rule

bool Ausgabe3::pruefe_druckerfehler(int code)
{
    const QString text = QStringLiteral("Drucker (") + anzeige(ausgabename)
                         + QStringLiteral(") ist nicht in Ordnung\nFehler: ") + QString::number(code)
                         + QStringLiteral("\nDrücken Sie \"JA\" für erneuten Versuch\n"
                                          "oder \"NEIN\" für Ende des Ausdrucks ...");
    // Yes means try the operation again; No ends it and leaves the error code in place.
    return ui().question(QStringLiteral("Bestätigung"), text);
}

int Ausgabe3::mitWiederholung(const std::function<int()> &op)
{
    // Repeats op until it returns 0 or the user declines. DruckError always holds the last result,
    // so callers can test it after the call.
    for (;;) {
        DruckError = op();
        if (DruckError == 0 || !pruefe_druckerfehler(DruckError))
            return DruckError;
    }
}

int Ausgabe3::kanalOeffnen(bool anhaengen)
{
    // Without a channel, 2 is returned and DruckError is left as it was.
    if (!kanal_)
        return 2;
    return mitWiederholung([&] { return kanal_->oeffnen(anhaengen); });
}

int Ausgabe3::schreibeGeraet(const QByteArray &bytes)
{
    // Without a channel, writes succeed silently; targets that open nothing rely on this.
    if (!kanal_)
        return 0;
    return mitWiederholung([&] { return kanal_->schreibe(bytes); });
}

// ---------------------------------------------------------------- opening

bool Ausgabe3::open_drucker()
{
    // open_drucker always runs a list job with one copy and no title, then lifts the printer-only
    // limit for the next job.
    formularmodus = false;
    const bool ok = oeffne_ausgabe(true, {}, false, 1);
    nur_drucker = false;
    return ok;
}

bool Ausgabe3::oeffne_ausgabe(bool liste, const QByteArray &titel, bool mitKopien, std::uint16_t kopien)
{
    seitennummer = 1;
    abbruchfenster_ = false;
    // DruckError stays 1 while the dialog runs, so a job whose choice fails or is cancelled writes
    // nothing until the next open.
    DruckError = 1;
    abgebrochen = false;
    anzahl_kopien = kopien;
    if (ausgabe_fragen) {
        const bool gewaehlt = liste ? waehle_listenausgabe(titel, mitKopien) : waehle_formularausgabe();
        if (!gewaehlt)
            return false;
    }
    // With the shared switch set, the plain screen is redirected to device 14, but not in DOS
    // print.
    if (u_.bildschirm_ueber_windows && !dosdruck && ausgabeziel == ziel::bildschirm)
        ausgabeziel = ziel::bildschirm_windows;

    DruckError = 0;
    druckakt = 0;
    zeilenpuffer.clear();
    if (!oeffne_geraet(mitKopien))
        return false;

    // The cancel window is shown only when asked for and never over the preview. ui().pump() lets
    // it appear before the first line.
    if (ausgabeziel != ziel::vorschau && abbruchfenster_anzeigen && u_.dialoge) {
        u_.dialoge->abbruchfensterZeigen();
        abbruchfenster_ = true;
        ui().pump();
    }
    if (formularmodus) {
        FormularSatz &f = formular[std::clamp<int>(formularwahl, 1, 10)];
        // Form head texts 1 to 5 take job head texts 1, 2, 8, 6 and 7; tsdaten is indexed from 0,
        // hence the minus 1.
        static constexpr int quelle[5] = {1, 2, 8, 6, 7};
        for (int i = 0; i < 5; ++i)
            f.setzeKopftext(i + 1, tsdaten[quelle[i] - 1]);
    }
    return true;
}

void Ausgabe3::seitenwerteAus(const DruckerSatz &satz)
{
    seitenlaenge = satz.seitenlaenge();
    kopfzeilen = satz.kopfzeilen();
    fusszeilen = satz.fusszeilen();
    // The printable lines are what is left after the empty top and bottom lines, for example 72 −
    // 3 − 3 = 66.
    drucknetto = seitenlaenge - kopfzeilen - fusszeilen;
    einzug = satz.einzug();
    formfeed = satz.mit_formfeed();
    einzelblatt = satz.einzelblatt();
}

bool Ausgabe3::oeffne_geraet(bool mitKopien)
{
    // All page values are reset first, so a target that sets none keeps drucknetto 0.
    kanal_.reset();
    windowsOffen_ = false;
    seitenlaenge = kopfzeilen = fusszeilen = drucknetto = 0;
    einzug = 0;
    formfeed = einzelblatt = false;
    const int z = ausgabeziel;
    if (ziel::istDrucker(z)) {
        // A printer target opens the DOS path or the Windows path. The Windows path always reports
        // success and marks a failure only in DruckError, so the job stays open but silent.
        if (dosdruck)
            return oeffne_dos_drucker(drucker[z]);
        oeffne_windows_drucker(drucker[z], mitKopien);
        return true;
    }
    switch (z) {
    case ziel::datei: return oeffne_datei();
    case ziel::bildschirm: return oeffne_bildschirm();
    case ziel::warteschlange: oeffne_warteschlange(); return true;
    case ziel::vorschau: oeffne_vorschau(); return true;
    default: return true; // 0, 9, 10, 14: nothing to open
    }
}

bool Ausgabe3::oeffne_dos_drucker(const DruckerSatz &satz)
{
    const QByteArray anschluss = satz.anschluss();
    // The name for messages is the port without its last byte (such as the colon in "LPT1:"), at
    // most 100 bytes; an empty port gives an empty name.
    ausgabename = anschluss.left(std::max<qsizetype>(anschluss.size() - 1, 0)).left(100);
    // A device port goes to the print service with the queue named in the record, using konf7. Any
    // other port is treated as a file path.
    if (istDruckerPort(anschluss)) {
        const QString warteschlange = dosText(Trim(satz.geraet()));
        kanal_ = druckDienstKanal(*u_.druckdienst, warteschlange, u_.konf7);
    } else {
        kanal_ = u_.kanal(u_.pfad(anschluss));
    }
    // Page values and the top lines follow even if the open failed; the failure in DruckError then
    // silences the writes.
    kanalOeffnen(false);
    seitenwerteAus(satz);
    kopfzeilenSchreiben();
    if (DruckError == 0)
        zeilenpuffer += satz.grundschrift_ein();
    return true;
}

void Ausgabe3::oeffne_windows_drucker(const DruckerSatz &satz, bool mitKopien)
{
    if (vor_druckbeginn)
        vor_druckbeginn();
    schriften.leeren();
    einzelblatt = satz.einzelblatt();
    WindowsDrucker *w = u_.windows;
    // A record named "#XPS" (after trimming) opens the XPS output. Copies are passed only when the
    // job allows them.
    const bool xps = Trim(satz.name()) == "#XPS";
    const int kopien = mitKopien && anzahl_kopien != 1 ? anzahl_kopien : 1;
    if (!w || !w->oeffnen(satz, xps, kopien, querformat)) {
        DruckError = 1;
        return;
    }
    windowsOffen_ = true;
    // Tray 1 and printer font 1 are set before the metrics are read, so the line height comes from
    // font 1.
    waehle_schacht(1);
    druckerschrift_ein(1);
    const DruckerMetrik m = w->metrik();
    auto pixel = [&](double cm) { return int(std::nearbyint(cm / 2.54 * m.vertikaleAufloesung)); };
    // The margins are converted with the vertical resolution for all three sides.
    w->setzeRaender(pixel(satz.rand_oben()), pixel(satz.rand_unten()), pixel(satz.rand_links()));
    const int netto = drucknettoAusMetrik(m, satz);
    // On a bad line height, drucknetto stays at the 0 set by oeffne_geraet. Windows pages have no
    // empty top or bottom lines, so the page length equals the printable lines.
    if (netto < 0)
        meldung(QStringLiteral("Fehler bei Berechnung Zeilenhöhe"));
    else
        drucknetto = netto;
    seitenlaenge = drucknetto;
}

bool Ausgabe3::oeffne_datei()
{
    dde_modus = false;
    ausgabename = drucker[8].ausgabedatei().left(100);
    // A file name starting with "TARIX" (in any case) sends the job as DDE cells instead of
    // writing a file. Only the exact trimmed name "TARIX2" selects that service; every other such
    // name uses "TARIX".
    if (StUpcase(ausgabename).startsWith("TARIX")) {
        dde_modus = true;
        dde_zeile = 1;
        dde_spalte = 0;
        const QString service =
            StUpcase(Trim(ausgabename)) == "TARIX2" ? QStringLiteral("TARIX2") : QStringLiteral("TARIX");
        if (u_.dde)
            u_.dde->DDEVerbindenNeu(service, QStringLiteral("VISTRAL"));
        return true;
    }
    const QString pfad = u_.pfad(ausgabename);
    bool anhaengen = false;
    // An existing file asks whether to replace, append or cancel. Without dialogs it is replaced,
    // and cancel fails the job with DruckError 1.
    if (QFileInfo::exists(pfad)) {
        const DateiVorhanden antwort =
            u_.dialoge ? u_.dialoge->frage_datei_vorhanden(pfad) : DateiVorhanden::Ersetzen;
        if (antwort == DateiVorhanden::Abbruch) {
            DruckError = 1;
            return false;
        }
        anhaengen = antwort == DateiVorhanden::Anhaengen;
    }
    kanal_ = u_.kanal(pfad);
    kanalOeffnen(anhaengen);
    // File and screen output use a fixed page of 72 lines with no top or bottom lines.
    seitenlaenge = drucknetto = 72;
    return true;
}

bool Ausgabe3::oeffne_bildschirm()
{
    const QDir temp(u_.konf7);
    // Test mode always uses the same file and keeps it after the job. Station 3, for example,
    // writes "DRUCK3.TMP".
    if (u_.testmodus) {
        ausgabename = "DRUCK.TMP";
    } else if (u_.stationsnummer != 0) {
        ausgabename = "DRUCK" + QByteArray::number(u_.stationsnummer) + ".TMP";
    } else {
        // Without a station number every program would share "DRUCK0.TMP" in
        // the shared temporary folder: give each job its own file.
        QTemporaryFile eindeutig(temp.filePath(QStringLiteral("DRUCK0-XXXXXX.TMP")));
        // Auto-remove is off, so the file created under the unique name stays on disk after this
        // object goes away; the channel then reopens that path.
        eindeutig.setAutoRemove(false);
        if (eindeutig.open())
            ausgabename = QFileInfo(eindeutig.fileName()).fileName().toLatin1();
        else
            ausgabename = "DRUCK0.TMP";
    }
    bildschirmdatei_ = temp.filePath(QString::fromLatin1(ausgabename));
    kanal_ = u_.kanal(bildschirmdatei_);
    // If the screen file cannot be opened, the channel is dropped and the job does not open.
    if (kanalOeffnen(false) != 0) {
        kanal_.reset();
        return false;
    }
    seitenlaenge = drucknetto = 72;
    return true;
}

void Ausgabe3::oeffne_warteschlange()
{
    // Each printer number has its own queue file, such as "Drucker3.war" in konf9. It is appended
    // to when it already exists.
    ausgabename = "Drucker" + QByteArray::number(zorviwahl) + ".war";
    const QString pfad = findeDateiOhneGross(u_.konf9, QString::fromLatin1(ausgabename));
    kanal_ = u_.kanal(pfad);
    kanalOeffnen(QFileInfo::exists(pfad));
    if (zorviwahl >= 1 && zorviwahl <= 10)
        seitenwerteAus(drucker[zorviwahl]);
    // The form feed is taken only from a valid record; for other numbers it stays off, and the
    // page values stay at 0.
    formfeed = zorviwahl >= 1 && zorviwahl <= 10 && drucker[zorviwahl].mit_formfeed();
    kopfzeilenSchreiben();
    // The queue's start code goes after the top lines, as the first control text of the job.
    schreibe_steuertext(warte::code(warte::start));
}

void Ausgabe3::oeffne_vorschau()
{
    const DruckerSatz &satz = drucker[std::clamp<int>(zorviwahl, 1, 10)];
    Vorschau *v = u_.vorschau;
    if (!v) {
        DruckError = 1;
        return;
    }
    // In DOS print the record's page length is used; otherwise the preview works out how many
    // lines fit a page.
    seitenlaenge = dosdruck ? satz.seitenlaenge() : v->seitenzeilen(satz);
    v->oeffnen(seitenlaenge);
    // From here on, writes go to the preview through the channel, like writes to a file.
    kanal_ = std::make_unique<VorschauKanal>(*v);
    kopfzeilen = satz.kopfzeilen();
    fusszeilen = satz.fusszeilen();
    drucknetto = seitenlaenge - kopfzeilen - fusszeilen;
    einzug = satz.einzug();
    kopfzeilenSchreiben();
}

// ---------------------------------------------------------------- writing

void Ausgabe3::sendeDde(const QByteArray &s)
{
    // The column goes up before the send, so the first cell of a row is column 1; druckeln then
    // moves to the next row and sets the column back to 0.
    ++dde_spalte;
    if (u_.dde)
        u_.dde->DDESendeString(QStringLiteral("TARIX"), dde_zelle(dde_zeile, dde_spalte) + zahl_fuer_dde(s));
}

void Ausgabe3::schreibeWindowsText(const QByteArray &s, bool zeilenende)
{
    const int z = ausgabeziel;
    // File, screen and queue targets get the converted text as raw bytes, with CR LF when the line
    // ends.
    if (z == ziel::datei || z == ziel::bildschirm || z == ziel::warteschlange) {
        schreibeGeraet(zeilenende ? s + kZeilenende : s);
        return;
    }
    if (!ziel::istDrucker(z) && z != ziel::bildschirm_windows)
        return;
    // A line that contains the graphics start attribute is drawn as a graphic line; any other line
    // is printed as text.
    if (s.contains(char(attribut::grafik_anfang)))
        schreibe_grafikzeile(s, zeilenende, *zeilenschreiber_);
    else
        schreibe_windowszeile(s, zeilenende, *zeilenschreiber_);
}

void Ausgabe3::druckeln(const QByteArray &s)
{
    if (dde_modus) {
        sendeDde(s);
        ++dde_zeile;
        dde_spalte = 0;
        return;
    }
    // The cancel button marks the job with code 255, which silences every later write.
    if (abbruchfenster_ && DruckError == 0 && u_.dialoge && u_.dialoge->abbruchGedrueckt())
        DruckError = 255;
    if (DruckError != 0)
        return;
    // The page break comes before the line, so a full page is finished only when another line
    // actually arrives.
    if (druckakt >= drucknetto) {
        fusszeilenSchreiben();
        seitenvorschub(false);
        if (DruckError == 0)
            kopfzeilenSchreiben();
        // A refused sheet or a cancelled preview silences the job: the line
        // must not go out (its write would clear the error again).
        if (DruckError != 0)
            return;
    }
    const QByteArray t = wandle_zeile(s, konvKontext());
    if (dosOderVorschau()) {
        zeilenpuffer += t;
        // The buffer holds at most 255 bytes, counting text from earlier drucke calls; the indent
        // is added after the cap.
        zeilenpuffer.truncate(std::min<qsizetype>(zeilenpuffer.size(), 255));
        // For example, indent 4 after drucke("A") and druckeln("B") writes "    AB" followed by CR
        // LF.
        const QByteArray zeile = QByteArray(einzug, ' ') + zeilenpuffer + kZeilenende;
        schreibeGeraet(zeile);
        zeilenpuffer.clear();
    } else {
        schreibeWindowsText(t, true);
    }
    // Only druckeln counts lines; drucke adds text to the current line.
    ++druckakt;
}

void Ausgabe3::drucke(const QByteArray &s)
{
    // In DDE mode each drucke fills the next cell of the current row.
    if (dde_modus) {
        sendeDde(s);
        return;
    }
    // Unlike druckeln, drucke does not check the cancel button.
    if (DruckError != 0)
        return;
    if (druckakt >= drucknetto) {
        fusszeilenSchreiben();
        seitenvorschub(false);
        if (DruckError == 0)
            kopfzeilenSchreiben();
        // A refused sheet or a cancelled preview silences the job: the line
        // must not go out (its write would clear the error again).
        if (DruckError != 0)
            return;
    }
    const QByteArray t = wandle_zeile(s, konvKontext());
    if (dosOderVorschau()) {
        zeilenpuffer += t;
        zeilenpuffer.truncate(std::min<qsizetype>(zeilenpuffer.size(), 255));
    } else {
        schreibeWindowsText(t, false);
    }
}

void Ausgabe3::schreibe_steuertext(const QByteArray &s)
{
    // In DOS print, control bytes skip conversion and the page check and go straight into the line
    // buffer; otherwise they pass through drucke.
    if (dosdruck) {
        if (DruckError == 0) {
            zeilenpuffer += s;
            zeilenpuffer.truncate(std::min<qsizetype>(zeilenpuffer.size(), 255));
        }
    } else {
        drucke(s);
    }
}

void Ausgabe3::leerzeilen(int n)
{
    for (int i = 0; i < n && DruckError == 0; ++i) {
        // In DOS print, empty lines go straight to the device as CR LF and are not counted in
        // druckakt; otherwise each is an empty counted druckeln.
        if (dosdruck)
            schreibeGeraet(kZeilenende);
        else
            druckeln({});
    }
}

void Ausgabe3::kopfzeilenSchreiben()
{
    // Empty top and bottom lines exist only in DOS print; other targets get nothing here.
    if (dosdruck)
        leerzeilen(kopfzeilen);
}

void Ausgabe3::fusszeilenSchreiben()
{
    if (dosdruck)
        leerzeilen(fusszeilen);
}

// ---------------------------------------------------------------- pages

void Ausgabe3::seitenvorschub(bool schluss)
{
    const int z = ausgabeziel;
    if (DruckError == 0) {
        // DOS printer: each sheet after the first on single-sheet paper needs a confirmation, and
        // refusing it sets DruckError 1. The form feed byte and the flush then run under the retry
        // rule.
        if (ziel::istDrucker(z) && dosdruck) {
            if (einzelblatt && !schluss
                && !ui().question(QStringLiteral("Bestätigung"), QStringLiteral("Bitte legen Sie ein weiteres Blatt ein")))
                DruckError = 1;
            if (formfeed && DruckError == 0)
                mitWiederholung([&] {
                    const int r = kanal_ ? kanal_->schreibe(QByteArray("\x0c")) : 0;
                    return r != 0 ? r : (kanal_ ? kanal_->flush() : 0);
                });
        } else if (ziel::istDrucker(z) && !schluss) {
            seitenhintergrund(seitennummer == 1);
            ++seitennummer;
            if (windowsOffen_ && !u_.windows->seite_beenden())
                DruckError = 1;
            waehle_schacht(schachtindex);
            if (DruckError == 0 && windowsOffen_ && !u_.windows->seite_beginnen())
                DruckError = 1;
        } else if (z == ziel::warteschlange) {
            if (formfeed)
                mitWiederholung([&] {
                    const int r = kanal_ ? kanal_->schreibe(warte::code(warte::seitenvorschub)) : 0;
                    return r != 0 ? r : (kanal_ ? kanal_->flush() : 0);
                });
        } else if (z == ziel::vorschau) {
            // A false answer from the preview means the user cancelled; the job goes silent and
            // the close will not show the preview.
            if (u_.vorschau && !u_.vorschau->naechsteSeite()) {
                DruckError = 1;
                abgebrochen = true;
            }
        }
    }
    // The line count starts again even after an error.
    druckakt = 0;
}

void Ausgabe3::neue_seite()
{
    // An empty page or a failed job gets no feed, so repeated calls do not produce blank pages.
    if (DruckError != 0 || druckakt == 0)
        return;
    const int z = ausgabeziel;
    if (ziel::istDrucker(z) || z == ziel::warteschlange) {
        // Printers and the queue fill the page up to drucknetto before the feed; device 14 only
        // feeds, and file, screen and preview are left alone.
        leerzeilen(drucknetto - druckakt);
        fusszeilenSchreiben();
        seitenvorschub(false);
        kopfzeilenSchreiben();
    } else if (z == ziel::bildschirm_windows) {
        seitenvorschub(false);
    }
}

// For example, 300 lines are reported as 255 and a negative count as 0.
std::uint8_t Ausgabe3::lese_maxlaenge() const { return std::uint8_t(std::clamp(drucknetto, 0, 255)); }

void Ausgabe3::seitenhintergrund(bool erste)
{
    // Backgrounds are printed only on an opened Windows printer with no error and the per-user
    // switch off.
    if (u_.ohne_seitenhintergrund || dosdruck || DruckError != 0 || !ziel::istDrucker(ausgabeziel)
        || !windowsOffen_)
        return;
    const FormularSatz &f = formular[std::clamp<int>(formularwahl, 1, 10)];
    // The first page and the following pages each have their own RTF file and image; an empty name
    // skips that part.
    const QByteArray rtf = Trim(erste ? f.rtf_erste() : f.rtf_folge());
    if (!rtf.isEmpty())
        u_.windows->drucke_rtfdatei(u_.pfad(rtf));
    const QByteArray bild = Trim(erste ? f.bild_erste() : f.bild_folge());
    if (!bild.isEmpty())
        u_.windows->drucke_bilddatei(u_.pfad(bild));
}

void Ausgabe3::waehle_schacht(int n)
{
    // Only form jobs choose trays, with n 1..3: 1 at open, schachtindex between pages, 3 at close.
    // A tray value of 0 leaves the printer's tray as it is.
    if (!formularmodus || n == 0 || n > 3 || !windowsOffen_)
        return;
    const int schacht = formular[std::clamp<int>(formularwahl, 1, 10)].schacht(n);
    if (schacht != 0)
        u_.windows->setze_schacht(schacht);
}

void Ausgabe3::melde_faxnummer()
{
    // Only a positive number from the form name is reported.
    const int n = faxnummer_aus_name(formular[std::clamp<int>(formularwahl, 1, 10)].name());
    if (n > 0)
        faxnummer_melden(n);
}

// ---------------------------------------------------------------- attributes and fonts

// The three print modes switch the same way: the printer record's control
// string in DOS print, the queue's 2-byte code, or printer font n.
void Ausgabe3::schalte_schriftart(bool ein, QByteArray (DruckerSatz::*dosEin)() const,
                                  QByteArray (DruckerSatz::*dosAus)() const, char warteEin, char warteAus,
                                  int schrift)
{
    if (DruckError != 0)
        return;
    const int z = ausgabeziel;
    // Example: breit(true) writes the record's wide-on sequence in DOS print, the queue's wide-on
    // code in a DOS queue, or printer font 2 on Windows. Any other combination does nothing.
    if (dosdruck && ziel::istDrucker(z)) {
        const DruckerSatz &r = drucker[z];
        schreibe_steuertext(ein ? (r.*dosEin)() : (r.*dosAus)());
    } else if (dosdruck && z == ziel::warteschlange) {
        schreibe_steuertext(warte::code(ein ? warteEin : warteAus));
    } else if (!dosdruck && (ziel::istDrucker(z) || z == ziel::bildschirm_windows)) {
        ein ? druckerschrift_ein(schrift) : druckerschrift_aus(schrift);
    }
}

void Ausgabe3::grundschrift(bool ein)
{
    // The base font uses the queue start code as its on code.
    schalte_schriftart(ein, &DruckerSatz::grundschrift_ein, &DruckerSatz::grundschrift_aus, warte::start,
                       warte::grund_aus, 1);
}

void Ausgabe3::breit(bool ein)
{
    schalte_schriftart(ein, &DruckerSatz::breit_ein, &DruckerSatz::breit_aus, warte::breit_ein, warte::breit_aus, 2);
}

void Ausgabe3::schmal(bool ein)
{
    schalte_schriftart(ein, &DruckerSatz::schmal_ein, &DruckerSatz::schmal_aus, warte::schmal_ein, warte::schmal_aus,
                       3);
}

void Ausgabe3::druckerschrift_ein(int n)
{
    // Fonts come from the chosen printer record, clamped to 1..10.
    const DruckerSatz &r = drucker[std::clamp<int>(zorviwahl, 1, 10)];
    const SatzSchrift s = r.schrift(n);
    // A record font of size 0 leaves the canvas font unchanged; the font stack is still given an
    // empty entry, before the target is checked.
    if (s.groesse == 0) {
        schriften.schrift_merken(std::nullopt);
        return;
    }
    if (ausgabeziel == ziel::bildschirm_windows || !windowsOffen_)
        return;
    // The current canvas font is saved first. If the stack does not take it, the switch does not
    // happen.
    if (!schriften.schrift_merken(u_.windows->aktuelleSchrift()))
        return;
    DruckerSchrift f = setze_schrift(s.beschreibung, s.groesse, u_.windows->metrik().vertikaleAufloesung);
    f.farbe = s.farbe;
    u_.windows->setzeSchrift(f);
}

void Ausgabe3::druckerschrift_aus(int)
{
    if (ausgabeziel == ziel::bildschirm_windows)
        return;
    DruckerSchrift f;
    // Restores the font saved by the matching _ein, if the stack held one.
    if (schriften.schrift_holen(f) && windowsOffen_)
        u_.windows->setzeSchrift(f);
}

void Ausgabe3::formularschrift_ein(int n)
{
    const SatzSchrift s = formular[std::clamp<int>(formularwahl, 1, 10)].schrift(n);
    if (s.groesse == 0) {
        schriften.schrift_merken(std::nullopt);
        return;
    }
    if (ausgabeziel == ziel::bildschirm_windows || !windowsOffen_)
        return;
    if (!schriften.schrift_merken(u_.windows->aktuelleSchrift()))
        return;
    DruckerSchrift f = setze_schrift(s.beschreibung, s.groesse, u_.windows->metrik().vertikaleAufloesung);
    f.farbe = s.farbe;
    u_.windows->setzeSchrift(f);
}

void Ausgabe3::formularschrift_aus(int n)
{
    if (ausgabeziel == ziel::bildschirm_windows)
        return;
    DruckerSchrift f;
    const bool gehalten = schriften.schrift_holen(f);
    // The stack entry is taken in every case, but the canvas is changed only when form font n has
    // a size, matching formularschrift_ein.
    if (gehalten && windowsOffen_ && formular[std::clamp<int>(formularwahl, 1, 10)].schrift(n).groesse != 0)
        u_.windows->setzeSchrift(f);
}

// ---------------------------------------------------------------- closing

bool Ausgabe3::close_drucker()
{
    // The settings a caller may change are put back to their defaults here, so each job starts
    // with dialog, conversion, cancel window and page filling on.
    ausgabe_fragen = true;
    ohne_umwandlung = false;
    if (abbruchfenster_ && u_.dialoge)
        u_.dialoge->abbruchfensterSchliessen();
    abbruchfenster_ = false;
    abbruchfenster_anzeigen = true;
    if (ausgabeziel == ziel::bildschirm_windows)
        seite_auffuellen = false;
    // Device 14 never fills its last page. Other targets fill it, write the bottom lines and do
    // the final feed with schluss set, which skips the single-sheet question.
    if (druckakt > 0 && seite_auffuellen) {
        leerzeilen(drucknetto - druckakt);
        fusszeilenSchreiben();
        seitenvorschub(true);
    }
    // Prints the background of the last page; seitennummer still 1 means the job had one page.
    seitenhintergrund(seitennummer == 1);
    seite_auffuellen = true;

    if (dosdruck) {
        // In DOS print, whatever is left in the buffer (such as text from drucke with no druckeln
        // after it) is written and flushed under the retry rule.
        if (DruckError == 0 && !zeilenpuffer.isEmpty())
            mitWiederholung([&] {
                const int r = kanal_ ? kanal_->schreibe(zeilenpuffer) : 0;
                return r != 0 ? r : (kanal_ ? kanal_->flush() : 0);
            });
    } else if (ziel::istDrucker(ausgabeziel) && !abgebrochen) {
        // Takes back printer font 1, which the Windows open switched on.
        druckerschrift_aus(1);
    }

    // The close is the last write of the job (buffered data, the hand-off to
    // the print service): a failure here must not pass as a finished job.
    const bool warGesund = DruckError == 0;
    int schliessFehler = 0;
    if (kanal_)
        schliessFehler = kanal_->schliessen();
    if (windowsOffen_) {
        waehle_schacht(3);
        schliessFehler = std::max(schliessFehler, u_.windows->schliessen());
    }
    // A close failure counts only for a job that had no earlier error, so a failed job is not
    // reported twice. When both the channel and the printer fail, the higher code is shown.
    const bool ok = !(warGesund && schliessFehler != 0);
    if (!ok)
        ui().message(QStringLiteral("Druckfehler"),
                     QStringLiteral("Die Ausgabe auf ") + anzeige(ausgabename)
                         + QStringLiteral(" konnte nicht abgeschlossen werden.\nFehler: ")
                         + QString::number(schliessFehler),
                     MessageKind::Error);
    kanal_.reset();
    DruckError = 0;

    const int z = ausgabeziel;
    if (windowsOffen_)
        u_.windows->zuruecksetzen(anzahl_kopien != 1, querformat);
    windowsOffen_ = false;
    if (z == ziel::datei) {
        if (dde_modus && u_.dde)
            u_.dde->DDELoesen();
        dde_modus = false;
    } else if (z == ziel::bildschirm && !bildschirmdatei_.isEmpty()) {
        // The screen file is shown unless the job was cancelled; it is deleted afterwards, except
        // in test mode.
        if (!abgebrochen && u_.browser)
            u_.browser->zeigeDatei(bildschirmdatei_);
        if (!u_.testmodus)
            QFile::remove(bildschirmdatei_);
    } else if (z == ziel::vorschau && u_.vorschau) {
        // The preview is shown and waited on unless it was cancelled, and it is closed in either
        // case.
        if (!abgebrochen)
            u_.vorschau->zeigeUndWarte();
        u_.vorschau->schliessen();
    }
    if (faxnummer_melden && formularmodus && !dosdruck)
        melde_faxnummer();
    querformat = false;
    return ok;
}

Ausgabe3 &ausgabe3()
{
    // Built on first use with an empty umgebung, so mitVorgaben fills in every default.
    static Ausgabe3 engine;
    return engine;
}

bool ausgabe_starten(Ausgabe3 &a)
{
    AusgabeUmgebung &u = a.umgebung();
    u.konf7 = konfPfad(7);
    // An empty konf[9] means a wrong "konf.dat"; the readers say so.
    u.konf9 = Trim(konf[9]).isEmpty() ? QString() : konfPfad(9);
    u.ohne_seitenhintergrund = fu_spalte11;
    u.stationsnummer = netz_station();
    a.setze_dosdruck(flag_dosdruck);
    a.DruckError = 0;
    a.schachtindex = 1;
    const DruckparErgebnis e = a.lies_druckparam();
    if (e.ok())
        return true;
    if (!e.meldung.isEmpty())
        ui().message(QStringLiteral("Hinweis"), e.meldung, MessageKind::Error);
    else
        zeige_dateifehler(e.fehler, pfadBytes(e.datei));
    // A table that cannot be read ends the program; false is returned only if beende_programm
    // comes back.
    beende_programm(kDateifehlerExitCode);
    return false;
}

} // namespace foundation
