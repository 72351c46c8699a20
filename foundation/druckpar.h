#pragma once
// Printer and form parameter records (module V_typen): the ten printers of
// "DRUCKPAR.NEU", the ten forms of "FORMULAR.DAT" and the old records of
// "DRUCKPAR.DAT" from which both tables are built when a file is missing.
//
// A record keeps its bytes exactly as they are on disk; the accessors read and
// write the fields at their offsets, so bytes nobody reads survive a round trip.
// Texts are DOS code-page bytes.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

namespace foundation {

// A fixed-size record of bytes with field accessors by offset.
template <int N>
class FesterSatz {
public:
    static constexpr int groesse = N;
    std::array<char, N> bytes{};

    QByteArray roh() const { return QByteArray(bytes.data(), N); }
    // Takes the first N bytes of `daten` (missing bytes stay zero).
    void setzeRoh(const QByteArray &daten);

    std::uint8_t byte(int off) const { return static_cast<std::uint8_t>(bytes[off]); }
    void setzeByte(int off, std::uint8_t v) { bytes[off] = char(v); }
    std::int16_t int16(int off) const;
    void setzeInt16(int off, std::int16_t v);
    std::uint32_t uint32(int off) const;
    void setzeUint32(int off, std::uint32_t v);
    QByteArray text(int off, int kapazitaet) const;
    void setzeText(int off, int kapazitaet, const QByteArray &s);
    double real48(int off) const;
    void setzeReal48(int off, double v);
};

// The 50-byte font description: a 16-bit Windows LOGFONT.
struct Schriftbeschreibung {
    std::int16_t hoehe = 0, breite = 0, neigung = 0, ausrichtung = 0, gewicht = 0;
    std::uint8_t kursiv = 0, unterstrichen = 0, durchgestrichen = 0, zeichensatz = 0;
    std::uint8_t ausgabegenauigkeit = 0, clipgenauigkeit = 0, qualitaet = 0, abstand_familie = 0;
    QByteArray name; // face name up to the first NUL, at most 32 characters

    static Schriftbeschreibung aus(const char *feld50);
};

// One configured font of a printer or form: description, point size (0: the
// font is not defined) and colour.
struct SatzSchrift {
    Schriftbeschreibung beschreibung;
    std::int16_t groesse = 0;
    std::uint32_t farbe = 0;
};

// Printer record `drucker_satz`, 3197 bytes.
class DruckerSatz : public FesterSatz<3197> {
public:
    QByteArray name() const { return text(0, 20); }
    void setzeName(const QByteArray &s) { setzeText(0, 20, s); }
    QByteArray geraet() const { return text(21, 80); }
    void setzeGeraet(const QByteArray &s) { setzeText(21, 80, s); }
    QByteArray treiber() const { return text(102, 80); }
    void setzeTreiber(const QByteArray &s) { setzeText(102, 80, s); }
    QByteArray anschluss() const { return text(183, 80); }
    void setzeAnschluss(const QByteArray &s) { setzeText(183, 80, s); }
    // Printer codes for Ä Ö Ü ä ö ü ß, in this order.
    QByteArray umlaute() const { return roh().mid(264, 7); }
    void setzeUmlaute(const QByteArray &codes7);

    // Font n = 1..6.
    SatzSchrift schrift(int n) const;
    void setzeSchriftgroesse(int n, std::int16_t punkte) { setzeInt16(1057 + 2 * (n - 1), punkte); }

    QByteArray grundschrift_ein() const { return text(1093, 80); }
    QByteArray grundschrift_aus() const { return text(1174, 80); }
    QByteArray breit_ein() const { return text(1255, 80); }
    QByteArray breit_aus() const { return text(1336, 80); }
    QByteArray schmal_ein() const { return text(1417, 80); }
    QByteArray schmal_aus() const { return text(1498, 80); }
    QByteArray unterstrichen_ein() const { return text(1579, 80); }
    QByteArray unterstrichen_aus() const { return text(1660, 80); }
    QByteArray fett_ein() const { return text(1741, 80); }
    QByteArray fett_aus() const { return text(1822, 80); }
    // Control strings by their offset (the constants below).
    void setzeSteuertext(int off, const QByteArray &s) { setzeText(off, 80, s); }
    static constexpr int off_grundschrift_ein = 1093, off_grundschrift_aus = 1174, off_breit_ein = 1255,
                         off_breit_aus = 1336, off_schmal_ein = 1417, off_schmal_aus = 1498,
                         off_unterstrichen_ein = 1579, off_unterstrichen_aus = 1660, off_fett_ein = 1741,
                         off_fett_aus = 1822;

    // Margins in centimetres.
    double rand_oben() const { return real48(2065); }
    double rand_unten() const { return real48(2071); }
    double rand_links() const { return real48(2077); }

    std::uint8_t kopfzeilen() const { return byte(2089); }
    std::uint8_t fusszeilen() const { return byte(2090); }
    std::uint8_t einzug() const { return byte(2091); }
    std::uint8_t seitenlaenge() const { return byte(2093); }
    bool mit_formfeed() const { return byte(2094) == 1; }
    bool einzelblatt() const { return byte(2095) == 1; }
    void setzeSeite(std::uint8_t seitenlaenge, std::uint8_t kopfzeilen, std::uint8_t fusszeilen,
                    std::uint8_t einzug);
    void setzeFormfeed(bool an) { setzeByte(2094, an ? 1 : 0); }
    void setzeEinzelblatt(bool an) { setzeByte(2095, an ? 1 : 0); }

    // Output file of record 8; the engine takes at most 100 characters.
    QByteArray ausgabedatei() const { return text(2096, 255).left(100); }
    void setzeAusgabedatei(const QByteArray &s) { setzeText(2096, 100, s); }
};

// Form record `formular_satz`, 4052 bytes.
class FormularSatz : public FesterSatz<4052> {
public:
    QByteArray name() const { return text(0, 20); }
    void setzeName(const QByteArray &s) { setzeText(0, 20, s); }
    std::uint8_t drucker_nr() const { return byte(21); }
    void setzeDruckerNr(std::uint8_t n) { setzeByte(21, n); }
    // Pair k = 1..8, element j = 0..1.
    QByteArray formtext(int k, int j) const { return text(22 + 162 * (k - 1) + 81 * j, 80); }
    void setzeFormtext(int k, int j, const QByteArray &s) { setzeText(22 + 162 * (k - 1) + 81 * j, 80, s); }
    SatzSchrift schrift(int n) const;
    // Layout byte i = 1..23.
    std::uint8_t layoutbyte(int i) const { return byte(2413 + i); }
    void setzeLayoutbyte(int i, std::uint8_t v) { setzeByte(2413 + i, v); }
    // Head text i = 1..5, capacity 120.
    QByteArray kopftext(int i) const { return text(2437 + 121 * (i - 1), 120); }
    void setzeKopftext(int i, const QByteArray &s) { setzeText(2437 + 121 * (i - 1), 120, s); }
    std::int16_t formwert(int i) const { return int16(3042 + 2 * (i - 1)); }
    void setzeFormwert(int i, std::int16_t v) { setzeInt16(3042 + 2 * (i - 1), v); }
    // Paper bin: 1 first page, 2 following pages, 3 end of the job; 0 no change.
    std::int16_t schacht(int i) const { return int16(3052 + 2 * (i - 1)); }
    void setzeSchacht(int i, std::int16_t v) { setzeInt16(3052 + 2 * (i - 1), v); }
    std::uint8_t startzeile() const { return byte(3133); }
    void setzeStartzeile(std::uint8_t v) { setzeByte(3133, v); }
    bool grundschrift_messen() const { return byte(3135) != 0; }
    QByteArray bild_erste() const { return text(3136, 100); }
    QByteArray bild_folge() const { return text(3237, 100); }
    QByteArray rtf_erste() const { return text(3338, 100); }
    QByteArray rtf_folge() const { return text(3439, 100); }
    void setzeBild(bool erste, const QByteArray &s) { setzeText(erste ? 3136 : 3237, 100, s); }
    void setzeRtf(bool erste, const QByteArray &s) { setzeText(erste ? 3338 : 3439, 100, s); }
};

// Old record `alter_druckpar_satz` of "DRUCKPAR.DAT", 1120 bytes; read only.
class AlterDruckparSatz : public FesterSatz<1120> {
public:
    std::uint8_t port() const { return byte(0); }
    QByteArray breit_ein() const { return text(1, 15); }
    QByteArray breit_aus() const { return text(17, 15); }
    QByteArray unterstrichen_ein() const { return text(33, 15); }
    QByteArray unterstrichen_aus() const { return text(49, 15); }
    QByteArray fett_ein() const { return text(65, 15); }
    QByteArray fett_aus() const { return text(81, 15); }
    QByteArray schmal_ein() const { return text(97, 15); }
    QByteArray schmal_aus() const { return text(113, 15); }
    QByteArray umlaute() const { return roh().mid(129, 7); }
    QByteArray formtext(int k, int j) const { return text(136 + 32 * (k - 1) + 16 * j, 15); }
    bool einzelblatt() const { return byte(400) == 1; }
    std::uint8_t seitenlaenge() const { return byte(401); }
    // Layout byte i = 1..23 from its place in the old record.
    std::uint8_t layoutbyte(int i) const;
    std::int16_t formwert(int i) const { return int16(1020 + 2 * (i - 1)); }
};

// The two tables, record numbers 1..10.
template <class Satz>
class SatzTabelle {
public:
    Satz &operator[](int nr) { return saetze_.at(nr - 1); }
    const Satz &operator[](int nr) const { return saetze_.at(nr - 1); }
    void nullen() { saetze_ = {}; }

private:
    std::array<Satz, 10> saetze_{};
};
using DruckerTabelle = SatzTabelle<DruckerSatz>;
using FormularTabelle = SatzTabelle<FormularSatz>;

// Outcome of reading or writing a parameter file. `fehler` is a DOS error
// number (2 file missing, 100 file too short, 101 write failed, 5 access
// denied); `meldung` is set when the installation itself is wrong. The caller
// reports a failure as a file error and ends the program.
struct DruckparErgebnis {
    int fehler = 0;
    QString datei;
    QString meldung;
    bool ok() const { return fehler == 0 && meldung.isEmpty(); }
};

// File names in the per-user directory konf[9].
inline constexpr const char *kDruckparNeu = "DRUCKPAR.NEU";
inline constexpr const char *kFormularDat = "FORMULAR.DAT";
inline constexpr const char *kDruckparDat = "DRUCKPAR.DAT";

// Reads "DRUCKPAR.NEU" from `konf9` (the directory as a local path), or builds
// the table from "DRUCKPAR.DAT" and defaults when the file is missing.
DruckparErgebnis lies_druckerdatei(const QString &konf9, DruckerTabelle &tabelle);
// The same for "FORMULAR.DAT"; a `drucker_nr` above 8 is loaded as 0.
DruckparErgebnis lies_formulardatei(const QString &konf9, FormularTabelle &tabelle);

// The conversions from "DRUCKPAR.DAT"; the table is zeroed first.
DruckparErgebnis wandle_druckpar_dat(const QString &konf9, DruckerTabelle &tabelle);
DruckparErgebnis wandle_formulare_dat(const QString &konf9, FormularTabelle &tabelle);
// The same from two old records already read (A first, B second).
void wandle_druckpar_dat(const AlterDruckparSatz &a, const AlterDruckparSatz &b, DruckerTabelle &tabelle);
void wandle_formulare_dat(const AlterDruckparSatz &a, const AlterDruckparSatz &b, FormularTabelle &tabelle);

// Writes a table whole (temporary file, then renamed over the old one). Used by
// the installation tools; the programs themselves never write these files.
DruckparErgebnis schreibe_druckerdatei(const QString &datei, const DruckerTabelle &tabelle);
DruckparErgebnis schreibe_formulardatei(const QString &datei, const FormularTabelle &tabelle);

// Display names: the name of printer n (0..10; empty for 0) and of form n
// (1..10); a single blank when the name is empty.
QByteArray zorvidruckerstr1(const DruckerTabelle &tabelle, int n);
QByteArray formularstr1(const FormularTabelle &tabelle, int n);

// The DOS code page's own codes for Ä Ö Ü ä ö ü ß.
inline const QByteArray &dosUmlaute()
{
    static const QByteArray codes("\x8e\x99\x9a\x84\x94\x81\xe1", 7);
    return codes;
}

// Finds `name` in `verzeichnis` ignoring case; the path with the given
// spelling when there is no such file.
QString findeDateiOhneGross(const QString &verzeichnis, const QString &name);

} // namespace foundation
