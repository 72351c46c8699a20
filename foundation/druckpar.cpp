/*
 * Fixed-size disk records are kept as raw bytes with little-endian field access, and the printer
 * and form tables are loaded, built and saved from them. lies_druckerdatei and lies_formulardatei
 * read ten records each from their file. When that file does not exist, they read the two old
 * records of DRUCKPAR.DAT instead and build the table with the wandle_ functions. Saving goes
 * through QSaveFile, so a failed write keeps the old file. Every outcome comes back as a
 * DruckparErgebnis holding a DOS error number or a message.
 */
#include "foundation/druckpar.h"

#include "platform/text/real48.h"
#include "platform/text/shortstring.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>
#include <functional>

namespace foundation {

using platform::text::readShortString;
using platform::text::writeShortString;

template <int N>
void FesterSatz<N>::setzeRoh(const QByteArray &daten)
{
    // The whole array is zeroed first, so a short input leaves zeros at the end; bytes beyond N
    // are dropped.
    bytes = {};
    std::memcpy(bytes.data(), daten.constData(), size_t(std::min<qsizetype>(daten.size(), N)));
}

template <int N>
std::int16_t FesterSatz<N>::int16(int off) const
{
    // Low byte first: the bytes 0x34 0x12 read as 0x1234, and 0xFF 0xFF reads as -1.
    return std::int16_t(byte(off) | (byte(off + 1) << 8));
}

template <int N>
void FesterSatz<N>::setzeInt16(int off, std::int16_t v)
{
    // Going through uint16 splits a negative value into its two's complement bytes, so -1 is
    // stored as 0xFF 0xFF.
    const auto u = std::uint16_t(v);
    setzeByte(off, std::uint8_t(u & 0xff));
    setzeByte(off + 1, std::uint8_t(u >> 8));
}

template <int N>
std::uint32_t FesterSatz<N>::uint32(int off) const
{
    return std::uint32_t(byte(off)) | std::uint32_t(byte(off + 1)) << 8 | std::uint32_t(byte(off + 2)) << 16
           | std::uint32_t(byte(off + 3)) << 24;
}

template <int N>
void FesterSatz<N>::setzeUint32(int off, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        setzeByte(off + i, std::uint8_t(v >> (8 * i)));
}

template <int N>
QByteArray FesterSatz<N>::text(int off, int kapazitaet) const
{
    // The read covers the length byte plus the capacity, but stops at the record end. For example,
    // capacity 255 at offset 2096 of 3197 reads min(256, 1101) = 256 bytes.
    return readShortString(bytes.data() + off, std::min(kapazitaet + 1, N - off), kapazitaet);
}

template <int N>
void FesterSatz<N>::setzeText(int off, int kapazitaet, const QByteArray &s)
{
    writeShortString(bytes.data() + off, s, kapazitaet);
}

template <int N>
double FesterSatz<N>::real48(int off) const
{
    // The six bytes at off are read as a Pascal six-byte real.
    return platform::text::real48ToDouble(reinterpret_cast<const unsigned char *>(bytes.data() + off));
}

template <int N>
void FesterSatz<N>::setzeReal48(int off, double v)
{
    platform::text::doubleToReal48(v, reinterpret_cast<unsigned char *>(bytes.data() + off));
}

// The member templates are defined in this file, so only these three sizes are instantiated and
// linkable.
template class FesterSatz<3197>;
template class FesterSatz<4052>;
template class FesterSatz<1120>;

// The five 16-bit fields sit at bytes 0..9 and the eight flag bytes at 10..17. The name starts at
// 18 and ends at the first NUL, or after 32 bytes when there is none.
Schriftbeschreibung Schriftbeschreibung::aus(const char *f)
{
    auto i16 = [f](int off) {
        return std::int16_t(std::uint8_t(f[off]) | (std::uint8_t(f[off + 1]) << 8));
    };
    Schriftbeschreibung d;
    d.hoehe = i16(0);
    d.breite = i16(2);
    d.neigung = i16(4);
    d.ausrichtung = i16(6);
    d.gewicht = i16(8);
    d.kursiv = std::uint8_t(f[10]);
    d.unterstrichen = std::uint8_t(f[11]);
    d.durchgestrichen = std::uint8_t(f[12]);
    d.zeichensatz = std::uint8_t(f[13]);
    d.ausgabegenauigkeit = std::uint8_t(f[14]);
    d.clipgenauigkeit = std::uint8_t(f[15]);
    d.qualitaet = std::uint8_t(f[16]);
    d.abstand_familie = std::uint8_t(f[17]);
    const char *name = f + 18;
    d.name = QByteArray(name, int(::strnlen(name, 32)));
    return d;
}

// Descriptions (50 bytes), sizes (2 bytes) and colours (4 bytes) lie in three parallel arrays,
// with n counting from 1. For printer font 3, that is the description at 271+100=371, the size at
// 1057+4=1061 and the colour at 1069+8=1077.
static SatzSchrift schriftAus(const char *daten, int offBeschreibung, int offGroesse, int offFarbe, int n)
{
    auto u8 = [daten](int off) { return std::uint8_t(daten[off]); };
    SatzSchrift s;
    s.beschreibung = Schriftbeschreibung::aus(daten + offBeschreibung + 50 * (n - 1));
    const int g = offGroesse + 2 * (n - 1);
    s.groesse = std::int16_t(u8(g) | (u8(g + 1) << 8));
    const int c = offFarbe + 4 * (n - 1);
    s.farbe = std::uint32_t(u8(c)) | std::uint32_t(u8(c + 1)) << 8 | std::uint32_t(u8(c + 2)) << 16
              | std::uint32_t(u8(c + 3)) << 24;
    return s;
}

// For six printer fonts, the sizes fill 1057..1068 and the colours 1069..1092, which ends right
// where grundschrift_ein starts at 1093.
SatzSchrift DruckerSatz::schrift(int n) const { return schriftAus(bytes.data(), 271, 1057, 1069, n); }

SatzSchrift FormularSatz::schrift(int n) const { return schriftAus(bytes.data(), 1318, 2366, 2382, n); }

// Missing codes are stored as NUL, and codes after the seventh are ignored.
void DruckerSatz::setzeUmlaute(const QByteArray &codes7)
{
    for (int i = 0; i < 7; ++i)
        bytes[264 + i] = i < codes7.size() ? codes7[i] : '\0';
}

// These are the offsets that seitenlaenge, kopfzeilen, fusszeilen and einzug read; byte 2092 is
// left alone.
void DruckerSatz::setzeSeite(std::uint8_t laenge, std::uint8_t kopf, std::uint8_t fuss, std::uint8_t einz)
{
    setzeByte(2093, laenge);
    setzeByte(2089, kopf);
    setzeByte(2090, fuss);
    setzeByte(2091, einz);
}

// The old places are scattered: 1..8 at 392..399, 9..10 at 1030..1031, 11..16 at 402..407, 19 at
// 408, 17 at 409, 18 at 410 and 20..23 at 411..414. This skips 400 and 401, which hold einzelblatt
// and seitenlaenge. Any other i gives 0.
std::uint8_t AlterDruckparSatz::layoutbyte(int i) const
{
    if (i >= 1 && i <= 8)
        return byte(392 + i - 1);
    if (i == 9 || i == 10)
        return byte(1030 + i - 9);
    if (i >= 11 && i <= 16)
        return byte(402 + i - 11);
    if (i == 17)
        return byte(409);
    if (i == 18)
        return byte(410);
    if (i == 19)
        return byte(408);
    if (i >= 20 && i <= 23)
        return byte(411 + i - 20);
    return 0;
}

// The exact spelling is tried first, then the directory listing is compared ignoring case, and the
// first match in listing order wins. Without a match the given spelling is returned, so a later
// open fails as a missing file.
QString findeDateiOhneGross(const QString &verzeichnis, const QString &name)
{
    const QDir dir(verzeichnis);
    if (QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    const QStringList treffer = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &f : treffer)
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    return dir.filePath(name);
}

// DOS error number of a failed open.
static int oeffnenFehler(const QFile &f)
{
    // 2 means the file is missing from an existing directory, 3 means the directory itself is
    // missing, and 5 means the file exists but could not be opened.
    if (!QFileInfo::exists(f.fileName()))
        return QFileInfo(f.fileName()).dir().exists() ? 2 : 3;
    return 5;
}

// Reads `anzahl` records of size `groesse` in order; a short file is error 100.
static DruckparErgebnis lieseSaetze(const QString &pfad, int groesse, int anzahl,
                                   const std::function<void(int, const QByteArray &)> &nimm)
{
    DruckparErgebnis e;
    e.datei = pfad;
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) {
        e.fehler = oeffnenFehler(f);
        return e;
    }
    // Each complete record is handed over before the next read. A file holding 2.5 records stores
    // records 1 and 2, then returns 100, and the rest keep their old contents. Bytes after the
    // last wanted record are ignored.
    for (int nr = 1; nr <= anzahl; ++nr) {
        const QByteArray satz = f.read(groesse);
        if (satz.size() != groesse) {
            e.fehler = 100;
            return e;
        }
        nimm(nr, satz);
    }
    return e;
}

// A directory given only as blanks counts as empty.
static bool verzeichnisLeer(const QString &konf9) { return konf9.trimmed().isEmpty(); }

DruckparErgebnis lies_druckerdatei(const QString &konf9, DruckerTabelle &tabelle)
{
    // This case has error 0 but a message set, so ok() is false and the table is left untouched.
    if (verzeichnisLeer(konf9))
        return {0, {}, QStringLiteral("Kann Druckparameter nicht lesen KONF.DAT ist vermutlich falsch")};
    const QString pfad = findeDateiOhneGross(konf9.trimmed(), kDruckparNeu);
    // The conversion runs only when the file is absent. A file that exists but cannot be read
    // returns its own error instead.
    if (!QFileInfo::exists(pfad))
        return wandle_druckpar_dat(konf9.trimmed(), tabelle);
    return lieseSaetze(pfad, DruckerSatz::groesse, 10,
                       [&](int nr, const QByteArray &satz) { tabelle[nr].setzeRoh(satz); });
}

DruckparErgebnis lies_formulardatei(const QString &konf9, FormularTabelle &tabelle)
{
    if (verzeichnisLeer(konf9))
        return {0, {}, QStringLiteral("Kann Formularparameter nicht lesen KONF.DAT ist vermutlich falsch")};
    const QString pfad = findeDateiOhneGross(konf9.trimmed(), kFormularDat);
    if (!QFileInfo::exists(pfad))
        return wandle_formulare_dat(konf9.trimmed(), tabelle);
    return lieseSaetze(pfad, FormularSatz::groesse, 10, [&](int nr, const QByteArray &satz) {
        tabelle[nr].setzeRoh(satz);
        // The clamp is applied to each record as it is loaded, before the next one is read.
        if (tabelle[nr].drucker_nr() > 8)
            tabelle[nr].setzeDruckerNr(0);
    });
}

static DruckparErgebnis lieseAlteSaetze(const QString &konf9, AlterDruckparSatz &a, AlterDruckparSatz &b)
{
    const QString pfad = findeDateiOhneGross(konf9, kDruckparDat);
    // Record 1 goes to a and record 2 to b.
    return lieseSaetze(pfad, AlterDruckparSatz::groesse, 2, [&](int nr, const QByteArray &satz) {
        (nr == 1 ? a : b).setzeRoh(satz);
    });
}

DruckparErgebnis wandle_druckpar_dat(const QString &konf9, DruckerTabelle &tabelle)
{
    // The table is zeroed first, and it is converted only when both old records were read, so a
    // failed read leaves it all zero.
    tabelle.nullen();
    AlterDruckparSatz a, b;
    DruckparErgebnis e = lieseAlteSaetze(konf9, a, b);
    if (e.ok())
        wandle_druckpar_dat(a, b, tabelle);
    return e;
}

DruckparErgebnis wandle_formulare_dat(const QString &konf9, FormularTabelle &tabelle)
{
    tabelle.nullen();
    AlterDruckparSatz a, b;
    DruckparErgebnis e = lieseAlteSaetze(konf9, a, b);
    if (e.ok())
        wandle_formulare_dat(a, b, tabelle);
    return e;
}

static bool enthaeltFormfeed(const QByteArray &s) { return s.contains('\x0c'); }

static void uebernimmAlt(DruckerSatz &d, const AlterDruckparSatz &alt)
{
    d.setzeUmlaute(alt.umlaute());
    d.setzeByte(2093, alt.seitenlaenge());
    // Form feed is switched on only when both old texts, at 344 and at 360, contain a 0x0C byte.
    d.setzeFormfeed(enthaeltFormfeed(alt.text(344, 15)) && enthaeltFormfeed(alt.text(360, 15)));
    d.setzeEinzelblatt(alt.einzelblatt());
    d.setzeSteuertext(DruckerSatz::off_breit_ein, alt.breit_ein());
    d.setzeSteuertext(DruckerSatz::off_breit_aus, alt.breit_aus());
    d.setzeSteuertext(DruckerSatz::off_schmal_ein, alt.schmal_ein());
    d.setzeSteuertext(DruckerSatz::off_schmal_aus, alt.schmal_aus());
    d.setzeSteuertext(DruckerSatz::off_unterstrichen_ein, alt.unterstrichen_ein());
    d.setzeSteuertext(DruckerSatz::off_unterstrichen_aus, alt.unterstrichen_aus());
    d.setzeSteuertext(DruckerSatz::off_fett_ein, alt.fett_ein());
    d.setzeSteuertext(DruckerSatz::off_fett_aus, alt.fett_aus());
}

void wandle_druckpar_dat(const AlterDruckparSatz &a, const AlterDruckparSatz &b, DruckerTabelle &t)
{
    // The table is zeroed again because this overload can also be called directly with records
    // already read.
    t.nullen();
    // An old port of 2 gives "LPT2:", and any other value gives "LPT1:".
    auto lpt = [](const AlterDruckparSatz &s) { return QByteArray(s.port() == 2 ? "LPT2:" : "LPT1:"); };
    t[1].setzeName("Listendrucker");
    // Record 1 takes its data from b but always uses LPT1:, record 2 takes a with a's port, and
    // record 3 takes b with b's port.
    uebernimmAlt(t[1], b);
    t[1].setzeAnschluss("LPT1:");
    t[2].setzeName("Drucker 2");
    uebernimmAlt(t[2], a);
    t[2].setzeAnschluss(lpt(a));
    t[3].setzeName("Drucker 3");
    uebernimmAlt(t[3], b);
    t[3].setzeAnschluss(lpt(b));
    // Records 4..7 get fixed defaults: DOS umlaut codes, page length 72 and the same control
    // strings for each.
    for (int nr = 4; nr <= 7; ++nr) {
        DruckerSatz &d = t[nr];
        d.setzeName("Drucker " + QByteArray::number(nr));
        d.setzeUmlaute(dosUmlaute());
        d.setzeByte(2093, 72);
        d.setzeSteuertext(DruckerSatz::off_breit_ein, QByteArray("\x0e"));
        d.setzeSteuertext(DruckerSatz::off_breit_aus, QByteArray("\x14"));
        d.setzeSteuertext(DruckerSatz::off_schmal_ein, QByteArray("\x0f"));
        d.setzeSteuertext(DruckerSatz::off_schmal_aus, QByteArray("\x12"));
        d.setzeSteuertext(DruckerSatz::off_unterstrichen_ein, QByteArray("\x1b-\x01", 3));
        d.setzeSteuertext(DruckerSatz::off_unterstrichen_aus, QByteArray("\x1b-\x00", 3));
        d.setzeSteuertext(DruckerSatz::off_fett_ein, QByteArray("\x1b" "E"));
        d.setzeSteuertext(DruckerSatz::off_fett_aus, QByteArray("\x1b" "F"));
    }
    // Records 8..10 get only a name, with umlaut codes for 8 as well; every other field stays
    // zero.
    t[8].setzeName("Datei");
    t[8].setzeUmlaute(dosUmlaute());
    t[9].setzeName("Bildschirm");
    t[10].setzeName("Vorschau");
}

static void uebernimmAlt(FormularSatz &f, const AlterDruckparSatz &alt)
{
    for (int i = 1; i <= 23; ++i)
        f.setzeLayoutbyte(i, alt.layoutbyte(i));
    f.setzeStartzeile(1);
    for (int i = 1; i <= 5; ++i)
        f.setzeFormwert(i, alt.formwert(i));
    // Eight pairs of two texts are copied; the old capacity of 15 fits in the new one of 80.
    for (int k = 1; k <= 8; ++k)
        for (int j = 0; j <= 1; ++j)
            f.setzeFormtext(k, j, alt.formtext(k, j));
}

void wandle_formulare_dat(const AlterDruckparSatz &a, const AlterDruckparSatz &b, FormularTabelle &t)
{
    t.nullen();
    t[1].setzeName("Liste");
    // Form 1 takes no old data, only its name and printer 1.
    t[1].setzeDruckerNr(1);
    t[2].setzeName("Ohne Kopf");
    t[2].setzeDruckerNr(2);
    uebernimmAlt(t[2], a);
    t[3].setzeName("Mit Kopf");
    t[3].setzeDruckerNr(3);
    uebernimmAlt(t[3], b);
    // Pairs of (layout byte number, value) applied to forms 4..10.
    static constexpr std::pair<int, std::uint8_t> vorgaben[] = {{3, 8},   {5, 3},   {6, 3},   {7, 18},
                                                                {8, 17},  {13, 10}, {14, 9},  {15, 6},
                                                                {16, 67}, {17, 68}, {18, 69}, {19, 5}};
    for (int nr = 4; nr <= 10; ++nr) {
        t[nr].setzeName("Formular " + QByteArray::number(nr));
        for (auto [i, v] : vorgaben)
            t[nr].setzeLayoutbyte(i, v);
    }
}

template <class Tabelle>
static DruckparErgebnis schreibeTabelle(const QString &datei, const Tabelle &t)
{
    DruckparErgebnis e;
    e.datei = datei;
    // QSaveFile writes a temporary file, and only commit replaces the target. On a short write
    // cancelWriting drops the temporary file, so the old file stays as it was. A failed open gives
    // 5 when the directory exists and 3 when it does not.
    QSaveFile f(datei);
    if (!f.open(QIODevice::WriteOnly)) {
        e.fehler = QFileInfo(datei).dir().exists() ? 5 : 3;
        return e;
    }
    for (int nr = 1; nr <= 10; ++nr) {
        const auto &b = t[nr].bytes;
        if (f.write(b.data(), qint64(b.size())) != qint64(b.size())) {
            f.cancelWriting();
            e.fehler = 101;
            return e;
        }
    }
    // A failed commit (the final rename) is also reported as 101.
    if (!f.commit())
        e.fehler = 101;
    return e;
}

DruckparErgebnis schreibe_druckerdatei(const QString &datei, const DruckerTabelle &tabelle)
{
    return schreibeTabelle(datei, tabelle);
}

DruckparErgebnis schreibe_formulardatei(const QString &datei, const FormularTabelle &tabelle)
{
    return schreibeTabelle(datei, tabelle);
}

// A single blank stands in for an empty name.
static QByteArray nameOderBlank(const QByteArray &name) { return name.isEmpty() ? QByteArray(" ") : name; }

QByteArray zorvidruckerstr1(const DruckerTabelle &tabelle, int n)
{
    // Out of range (or 0), a printer gives an empty text, whereas a form out of range gives a
    // blank.
    if (n <= 0 || n > 10)
        return {};
    return nameOderBlank(tabelle[n].name());
}

QByteArray formularstr1(const FormularTabelle &tabelle, int n)
{
    if (n < 1 || n > 10)
        return QByteArray(" ");
    return nameOderBlank(tabelle[n].name());
}

} // namespace foundation
