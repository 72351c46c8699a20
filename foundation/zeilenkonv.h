#pragma once
// Line conversion of the output engine: callers write DOS code-page text in
// which some bytes are attribute codes (wide, condensed, underline, bold) or
// open graphic elements; `wandle_zeile` rewrites a line for the job's device.
// Also the font stack and the splitting of Windows-printer lines into text and
// font switches (the drawing itself is the printer layer's job).

#include "foundation/druckpar.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace foundation {

// Device types of `ausgabeziel`.
namespace ziel {
inline constexpr int keins = 0;
inline constexpr int datei = 8;
inline constexpr int bildschirm = 11;
inline constexpr int warteschlange = 12;
inline constexpr int vorschau = 13;
inline constexpr int bildschirm_windows = 14;
inline bool istDrucker(int z) { return z >= 1 && z <= 7; }
} // namespace ziel

// In-line attribute codes of the caller's text.
namespace attribut {
inline constexpr unsigned char breit_ein = 14, breit_ein2 = 200, breit_aus = 20, breit_aus2 = 201;
inline constexpr unsigned char schmal_ein = 15, schmal_ein2 = 206, schmal_aus = 18, schmal_aus2 = 207;
inline constexpr unsigned char unterstrichen_ein = 202, unterstrichen_aus = 203;
inline constexpr unsigned char fett_ein = 204, fett_aus = 205;
inline constexpr unsigned char grafik_anfang = 255, grafik_ende = 254;
} // namespace attribut

// Queue codes: byte 0 followed by one of these.
namespace warte {
inline constexpr char start = 1, grund_aus = 2, breit_ein = 3, breit_aus = 4, schmal_ein = 5, schmal_aus = 6,
                      unterstrichen_ein = 7, unterstrichen_aus = 8, fett_ein = 9, fett_aus = 10,
                      seitenvorschub = 11;
inline QByteArray code(char c) { return QByteArray(1, '\0') + c; }
} // namespace warte

// What the conversion needs of the job.
struct KonvKontext {
    int ausgabeziel = 0;
    bool dosdruck = true;
    bool ohne_umwandlung = false;
    const DruckerSatz *satz = nullptr;  // printer record `zorviwahl`
    const DruckerSatz *satz8 = nullptr; // record 8, the file device
};

// The line converted for the device (at most 255 characters).
QByteArray wandle_zeile(const QByteArray &s, const KonvKontext &k);

// A font on the printer canvas, built from a record's font description.
struct DruckerSchrift {
    QByteArray name;
    int groesse = 0; // points
    bool fett = false, kursiv = false, unterstrichen = false, durchgestrichen = false;
    std::uint32_t farbe = 0;
    int aufloesung = 0; // pixels per inch the size holds at
    bool operator==(const DruckerSchrift &) const = default;
};

DruckerSchrift setze_schrift(const Schriftbeschreibung &d, int groesse, int aufloesung);

// The font stack: up to 100 entries, each a font or empty (a font that was not
// defined), so pushes and pops stay balanced.
class SchriftStapel {
public:
    static constexpr int kMax = 100;
    // False when full ("Fehler bei Schriftverwaltung PUSH" has been shown).
    bool schrift_merken(const std::optional<DruckerSchrift> &f);
    // False when empty or when the entry held no font; F is set otherwise.
    bool schrift_holen(DruckerSchrift &f);
    int tiefe() const { return int(eintraege_.size()); }
    void leeren();
    // The font pushed at depth 1: the job's base font.
    const std::optional<DruckerSchrift> &grundschrift() const { return grundschrift_; }

private:
    std::vector<std::optional<DruckerSchrift>> eintraege_;
    std::optional<DruckerSchrift> grundschrift_;
};

// Receiver of a converted Windows-printer line.
class WindowsZeilenZiel {
public:
    virtual ~WindowsZeilenZiel() = default;
    virtual void schreibeText(const QByteArray &ansi) = 0;
    virtual void zeilenende() = 0;
    virtual void flush() = 0;
    // Internal font sequences: byte 3 printer fonts, byte 1 form fonts.
    virtual void druckerschrift(int n, bool ein) = 0;
    virtual void formularschrift(int n, bool ein) = 0;
    // For lines with graphic elements.
    virtual void grundschriftMessen(bool ein) { (void)ein; }
    virtual bool mitGrundschriftMessen() const { return false; }
    virtual int zeichenbreite() { return 0; }
    virtual void zeichneGrafikelement(const QByteArray &zeile, int breite) { (void)zeile, (void)breite; }
};

void schreibe_windowszeile(const QByteArray &s, bool zeilenende, WindowsZeilenZiel &ziel);
void schreibe_grafikzeile(const QByteArray &s, bool zeilenende, WindowsZeilenZiel &ziel);

} // namespace foundation
