// Printer and form parameter files: fields at their offsets, byte-exact
// write-back, the conversion from the old file, and the failures.

#include "foundation/druckpar.h"
#include "foundation/ui.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QFile>
#include <QTemporaryDir>

#include <map>

#include <gtest/gtest.h>

using namespace foundation;

namespace {

// Fixtures live in the output subfolder under the build-time TEST_DATA_DIR. The name is appended
// unchanged, so the upper-case fixture names are kept.
QString fixture(const char *name) { return QStringLiteral(TEST_DATA_DIR "/output/") + QLatin1String(name); }

// Uses EXPECT rather than ASSERT, because gtest's fatal assertions work only in void functions.
// When the open fails, the test is marked failed and an empty array comes back, which then fails
// any byte comparison.
QByteArray lies(const QString &pfad)
{
    QFile f(pfad);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << pfad.toStdString();
    return f.readAll();
}

// This ASSERT leaves only this helper, not the calling test. On failure the caller goes on with
// whatever file is there.
void schreibe(const QString &pfad, const QByteArray &daten)
{
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(daten);
}

// A konf[9] folder with copies of the chosen fixtures.
struct Konf9 {
    // The temporary folder is deleted with the object. Each test therefore gets its own konf[9]
    // copy and cannot change the shared fixtures.
    QTemporaryDir dir;
    explicit Konf9(std::initializer_list<const char *> dateien)
    {
        // The result of QFile::copy is not checked. A fixture that fails to copy only shows up
        // later as a read failure.
        for (const char *d : dateien)
            QFile::copy(fixture(d), dir.filePath(QLatin1String(d)));
    }
    // The path ends in a slash. FileNamesAreFoundWhateverTheirCase shows that the readers also
    // accept a folder without one.
    QString pfad() const { return dir.path() + u'/'; }
};

} // namespace

TEST(Druckpar, PrinterRecordFieldsAtTheirOffsets)
{
    Konf9 k{"DRUCKPAR.NEU", "FORMULAR.DAT"};
    DruckerTabelle t;
    // The reader is given the folder, not a file. Records are numbered from 1, as the use of t[1]
    // up to t[10] shows.
    ASSERT_TRUE(lies_druckerdatei(k.pfad(), t).ok());
    const DruckerSatz &d = t[1];
    EXPECT_EQ(d.name(), "Listendrucker");
    EXPECT_EQ(d.geraet(), "HL-5250");
    EXPECT_EQ(d.treiber(), "winspool");
    EXPECT_EQ(d.anschluss(), "LPT1:");
    EXPECT_EQ(d.umlaute(), QByteArray("[\\]{|}~"));
    const SatzSchrift s1 = d.schrift(1);
    EXPECT_EQ(s1.beschreibung.hoehe, -40);
    EXPECT_EQ(s1.beschreibung.gewicht, 700);
    EXPECT_EQ(s1.beschreibung.kursiv, 1);
    EXPECT_EQ(s1.beschreibung.name, "Courier New");
    EXPECT_EQ(s1.groesse, 10);
    EXPECT_EQ(s1.farbe, 0x00FF0000u);
    EXPECT_EQ(d.schrift(2).beschreibung.name, "Arial");
    EXPECT_EQ(d.schrift(2).beschreibung.unterstrichen, 1);
    EXPECT_EQ(d.schrift(2).groesse, 14);
    // A font slot stored with size 0 reads back as 0, not as a default size.
    EXPECT_EQ(d.schrift(3).groesse, 0);
    EXPECT_EQ(d.schrift(6).farbe, 0x00123456u);
    EXPECT_EQ(d.grundschrift_ein(), "\x1b@");
    EXPECT_EQ(d.grundschrift_aus(), "\x1b@\x1bP");
    EXPECT_EQ(d.breit_ein(), "\x0e");
    EXPECT_EQ(d.breit_aus(), "\x14");
    EXPECT_EQ(d.schmal_ein(), "\x0f");
    EXPECT_EQ(d.schmal_aus(), "\x12");
    // The explicit length 3 is needed because the third byte of the "aus" sequence is a NUL, where
    // a plain C-string constructor would stop.
    EXPECT_EQ(d.unterstrichen_ein(), QByteArray("\x1b-\x01", 3));
    EXPECT_EQ(d.unterstrichen_aus(), QByteArray("\x1b-\x00", 3));
    EXPECT_EQ(d.fett_ein(), "\x1b" "E");
    EXPECT_EQ(d.fett_aus(), "\x1b" "F");
    EXPECT_DOUBLE_EQ(d.rand_oben(), 1.5);
    EXPECT_DOUBLE_EQ(d.rand_unten(), 2.0);
    EXPECT_DOUBLE_EQ(d.rand_links(), 1.0);
    EXPECT_EQ(d.kopfzeilen(), 3);
    EXPECT_EQ(d.fusszeilen(), 2);
    EXPECT_EQ(d.einzug(), 5);
    EXPECT_EQ(d.seitenlaenge(), 72);
    EXPECT_TRUE(d.mit_formfeed());
    EXPECT_FALSE(d.einzelblatt());
    EXPECT_TRUE(t[2].einzelblatt());
    EXPECT_EQ(t[8].ausgabedatei(), "C:\\ZORVI\\TEMP\\AUSGABE.TXT");
    EXPECT_EQ(t[10].name(), "Vorschau");
}

TEST(Druckpar, FormRecordFieldsAtTheirOffsets)
{
    Konf9 k{"DRUCKPAR.NEU", "FORMULAR.DAT"};
    FormularTabelle t;
    ASSERT_TRUE(lies_formulardatei(k.pfad(), t).ok());
    const FormularSatz &f = t[2];
    EXPECT_EQ(f.name(), "Formular 2");
    EXPECT_EQ(f.drucker_nr(), 2);
    EXPECT_EQ(f.formtext(1, 0), "Text 1a");
    EXPECT_EQ(f.formtext(8, 1), "Text 8b");
    EXPECT_EQ(f.schrift(1).beschreibung.name, "Times New Roman");
    EXPECT_EQ(f.schrift(1).groesse, 11);
    EXPECT_EQ(f.schrift(2).farbe, 0x0000FF00u);
    EXPECT_EQ(f.schrift(6).groesse, 9);
    // The fixture stores 100 + i in layout byte i, so byte 1 reads 101 and byte 23 reads 123.
    EXPECT_EQ(f.layoutbyte(1), 101);
    EXPECT_EQ(f.layoutbyte(23), 123);
    EXPECT_EQ(f.kopftext(1), "Kopfzeile 1");
    EXPECT_EQ(f.kopftext(5), "Kopfzeile 5");
    EXPECT_EQ(f.formwert(2), -2);
    EXPECT_EQ(f.formwert(5), 32000);
    // 260 is above 255, so a tray value takes more than one byte.
    EXPECT_EQ(f.schacht(1), 15);
    EXPECT_EQ(f.schacht(2), 260);
    EXPECT_EQ(f.schacht(3), 0);
    EXPECT_EQ(f.startzeile(), 4);
    EXPECT_TRUE(f.grundschrift_messen());
    EXPECT_FALSE(t[3].grundschrift_messen());
    EXPECT_EQ(f.bild_erste(), "C:\\ZORVI\\OVERLAY\\LOGO.BMP");
    EXPECT_EQ(f.bild_folge(), "FOLGE.BMP");
    EXPECT_EQ(f.rtf_erste(), "ERSTE.RTF");
    // An unused file name field reads back as the empty string.
    EXPECT_EQ(f.rtf_folge(), "");
    EXPECT_EQ(t[1].name(), "Liste");
    EXPECT_EQ(t[1].drucker_nr(), 1);
}

TEST(Druckpar, TablesAreWrittenBackByteForByte)
{
    Konf9 k{"DRUCKPAR.NEU", "FORMULAR.DAT"};
    DruckerTabelle d;
    FormularTabelle f;
    ASSERT_TRUE(lies_druckerdatei(k.pfad(), d).ok());
    ASSERT_TRUE(lies_formulardatei(k.pfad(), f).ok());
    QTemporaryDir aus;
    ASSERT_TRUE(schreibe_druckerdatei(aus.filePath("DRUCKPAR.NEU"), d).ok());
    ASSERT_TRUE(schreibe_formulardatei(aus.filePath("FORMULAR.DAT"), f).ok());
    // The output is compared with the untouched fixture, not with the copy. Any byte the tables
    // drop or rewrite on the round trip shows up as a mismatch.
    EXPECT_EQ(lies(aus.filePath("DRUCKPAR.NEU")), lies(fixture("DRUCKPAR.NEU")));
    EXPECT_EQ(lies(aus.filePath("FORMULAR.DAT")), lies(fixture("FORMULAR.DAT")));
}

TEST(Druckpar, SettersKeepTheNeighbouringBytes)
{
    Konf9 k{"DRUCKPAR.NEU"};
    DruckerTabelle t;
    ASSERT_TRUE(lies_druckerdatei(k.pfad(), t).ok());
    // roh() gives the record's raw bytes, so this snapshot is taken before either setter runs.
    const QByteArray vorher = t[1].roh();
    t[1].setzeSeite(66, 1, 1, 0);
    t[1].setzeAnschluss("LPT2:");
    const QByteArray nachher = t[1].roh();
    for (int i = 0; i < DruckerSatz::groesse; ++i) {
        // The excluded offsets are the bytes the two setters may write. Every other byte of the
        // record must stay as it was, including bytes no accessor reads.
        const bool feld = (i >= 183 && i < 264) || i == 2089 || i == 2090 || i == 2091 || i == 2093;
        if (!feld)
            ASSERT_EQ(vorher[i], nachher[i]) << "offset " << i;
    }
    EXPECT_EQ(t[1].anschluss(), "LPT2:");
    EXPECT_EQ(t[1].seitenlaenge(), 66);
}

TEST(Druckpar, FormWithPrinterAboveEightLoadsWithoutPrinter)
{
    Konf9 k{"FORMULAR.DAT"};
    QByteArray daten = lies(fixture("FORMULAR.DAT"));
    // Records follow each other from offset 0, so form n starts at groesse * (n - 1). Byte 21 of a
    // record holds its printer number.
    daten[FormularSatz::groesse * 4 + 21] = char(9);  // form 5
    daten[FormularSatz::groesse * 5 + 21] = char(200); // form 6
    schreibe(k.dir.filePath("FORMULAR.DAT"), daten);
    FormularTabelle t;
    ASSERT_TRUE(lies_formulardatei(k.pfad(), t).ok());
    // A printer number above 8, such as 9 or 200, loads as 0 without an error. Form 8 keeps its
    // printer 8.
    EXPECT_EQ(t[5].drucker_nr(), 0);
    EXPECT_EQ(t[6].drucker_nr(), 0);
    EXPECT_EQ(t[8].drucker_nr(), 8);
}

TEST(Druckpar, FileNamesAreFoundWhateverTheirCase)
{
    QTemporaryDir dir;
    // Only a lower-case copy exists, and the folder is given without a trailing slash. The reader
    // still finds the file.
    QFile::copy(fixture("DRUCKPAR.NEU"), dir.filePath("druckpar.neu"));
    DruckerTabelle t;
    ASSERT_TRUE(lies_druckerdatei(dir.path(), t).ok());
    EXPECT_EQ(t[1].name(), "Listendrucker");
}

TEST(Druckpar, PrinterTableFromOldFile)
{
    Konf9 k{"DRUCKPAR.DAT"};
    DruckerTabelle t;
    // With no DRUCKPAR.NEU present, the reader converts DRUCKPAR.DAT. The error code is printed if
    // it fails.
    const DruckparErgebnis e = lies_druckerdatei(k.pfad(), t);
    ASSERT_TRUE(e.ok()) << e.fehler;

    struct Erwartet {
        int nr;
        const char *name;
        const char *anschluss;
        const char *breit_ein;
        int seitenlaenge;
        bool formfeed, einzelblatt;
    };
    // Record 1 and 3 come from B (second record), 2 from A; A's port is 2.
    const Erwartet faelle[] = {
        {1, "Listendrucker", "LPT1:", "W+B", 72, false, false},
        {2, "Drucker 2", "LPT2:", "W+A", 66, true, true},
        {3, "Drucker 3", "LPT1:", "W+B", 72, false, false},
    };
    for (const Erwartet &f : faelle) {
        SCOPED_TRACE(f.nr);
        const DruckerSatz &d = t[f.nr];
        EXPECT_EQ(d.name(), f.name);
        EXPECT_EQ(d.anschluss(), f.anschluss);
        EXPECT_EQ(d.breit_ein(), f.breit_ein);
        EXPECT_EQ(d.breit_aus(), "W-");
        EXPECT_EQ(d.schmal_ein(), "C+");
        EXPECT_EQ(d.schmal_aus(), "C-");
        EXPECT_EQ(d.unterstrichen_ein(), "U+");
        EXPECT_EQ(d.unterstrichen_aus(), "U-");
        EXPECT_EQ(d.fett_ein(), "B+");
        EXPECT_EQ(d.fett_aus(), "B-");
        EXPECT_EQ(d.umlaute(), "AOUaous");
        EXPECT_EQ(d.seitenlaenge(), f.seitenlaenge);
        EXPECT_EQ(d.mit_formfeed(), f.formfeed);
        EXPECT_EQ(d.einzelblatt(), f.einzelblatt);
        EXPECT_EQ(d.kopfzeilen(), 0);
        EXPECT_EQ(d.grundschrift_ein(), "");
    }
    // Records 4 to 7 have no source in the old file and get defaults: a numbered name, an empty
    // port, dosUmlaute and page length 72.
    for (int nr = 4; nr <= 7; ++nr) {
        SCOPED_TRACE(nr);
        const DruckerSatz &d = t[nr];
        EXPECT_EQ(d.name(), "Drucker " + QByteArray::number(nr));
        EXPECT_EQ(d.anschluss(), "");
        EXPECT_EQ(d.umlaute(), dosUmlaute());
        EXPECT_EQ(d.seitenlaenge(), 72);
        EXPECT_EQ(d.breit_ein(), "\x0e");
        EXPECT_EQ(d.breit_aus(), "\x14");
        EXPECT_EQ(d.schmal_ein(), "\x0f");
        EXPECT_EQ(d.schmal_aus(), "\x12");
        EXPECT_EQ(d.unterstrichen_ein(), QByteArray("\x1b-\x01", 3));
        EXPECT_EQ(d.unterstrichen_aus(), QByteArray("\x1b-\x00", 3));
        EXPECT_EQ(d.fett_ein(), "\x1b" "E");
        EXPECT_EQ(d.fett_aus(), "\x1b" "F");
        EXPECT_EQ(d.schrift(1).groesse, 0);
        EXPECT_DOUBLE_EQ(d.rand_oben(), 0.0);
    }
    EXPECT_EQ(t[8].name(), "Datei");
    EXPECT_EQ(t[8].umlaute(), dosUmlaute());
    EXPECT_EQ(t[9].name(), "Bildschirm");
    // Record 9 gets seven NUL bytes as its umlaut table instead of dosUmlaute.
    EXPECT_EQ(t[9].umlaute(), QByteArray(7, '\0'));
    EXPECT_EQ(t[10].name(), "Vorschau");
}

TEST(Druckpar, FormTableFromOldFile)
{
    Konf9 k{"DRUCKPAR.NEU", "DRUCKPAR.DAT"}; // printers new, forms old
    DruckerTabelle d;
    FormularTabelle t;
    ASSERT_TRUE(lies_druckerdatei(k.pfad(), d).ok());
    // No FORMULAR.DAT is present, so the forms come from the old DRUCKPAR.DAT while the printers
    // come from the new file.
    ASSERT_TRUE(lies_formulardatei(k.pfad(), t).ok());
    EXPECT_EQ(d[1].geraet(), "HL-5250");

    EXPECT_EQ(t[1].name(), "Liste");
    EXPECT_EQ(t[1].drucker_nr(), 1);
    EXPECT_EQ(t[2].name(), "Ohne Kopf");
    EXPECT_EQ(t[2].drucker_nr(), 2);
    EXPECT_EQ(t[3].name(), "Mit Kopf");
    EXPECT_EQ(t[3].drucker_nr(), 3);
    for (int nr : {2, 3}) {
        SCOPED_TRACE(nr);
        const FormularSatz &f = t[nr];
        // The old record keeps the layout bytes 1..23 at scattered offsets;
        // the fixture stores byte i as the value i.
        for (int i = 1; i <= 23; ++i)
            EXPECT_EQ(f.layoutbyte(i), i) << "layout byte " << i;
        EXPECT_EQ(f.startzeile(), 1);
        EXPECT_EQ(f.formwert(1), 5);
        EXPECT_EQ(f.formwert(5), 9);
        EXPECT_EQ(f.formtext(1, 0), "alt 1a");
        EXPECT_EQ(f.formtext(6, 1), "alt 6b");
        EXPECT_EQ(f.schacht(1), 0);
    }
    // The form-feed texts of the old file are pair 7 element 1 and pair 8 element 0.
    EXPECT_EQ(t[2].formtext(7, 1), "\x0c");
    EXPECT_EQ(t[2].formtext(8, 0), "x\x0c");
    EXPECT_EQ(t[3].formtext(8, 0), "kein");
    // These are the defaults for forms 4 to 10, keyed by layout byte number. Bytes missing from
    // the map are expected to be 0, so byte 4 gives 0 and byte 16 gives 67.
    const std::map<int, int> vorgaben{{3, 8},   {5, 3},   {6, 3},   {7, 18},  {8, 17},  {13, 10},
                                      {14, 9},  {15, 6},  {16, 67}, {17, 68}, {18, 69}, {19, 5}};
    for (int nr = 4; nr <= 10; ++nr) {
        SCOPED_TRACE(nr);
        EXPECT_EQ(t[nr].name(), "Formular " + QByteArray::number(nr));
        EXPECT_EQ(t[nr].drucker_nr(), 0);
        for (int i = 1; i <= 23; ++i)
            EXPECT_EQ(t[nr].layoutbyte(i), vorgaben.count(i) ? vorgaben.at(i) : 0) << "layout byte " << i;
        EXPECT_EQ(t[nr].startzeile(), 0);
    }
}

TEST(Druckpar, FormFeedFlagNeedsAFormFeedInBothOldTexts)
{
    // a and b are the two old records. As the conversion test shows, the first one feeds printer
    // record 2, which is why t[2] is checked.
    AlterDruckparSatz a, b;
    auto setze = [](AlterDruckparSatz &s, const QByteArray &t1, const QByteArray &t2) {
        // Each text is written into 15 bytes, the first at offset 344 and the second at offset 360
        // of the old record.
        s.setzeText(344, 15, t1);
        s.setzeText(360, 15, t2);
    };
    struct Fall {
        QByteArray t1, t2;
        bool formfeed;
    };
    // Only the first case has a form feed in both texts. A form feed in just one text, even after
    // another character, leaves the flag off.
    const Fall faelle[] = {{"\x0c", "\x0c", true}, {"\x0c", "", false}, {"", "a\x0c", false}, {"", "", false}};
    for (const Fall &f : faelle) {
        setze(a, f.t1, f.t2);
        // A fresh table for each case keeps earlier results from carrying over.
        DruckerTabelle t;
        wandle_druckpar_dat(a, b, t);
        EXPECT_EQ(t[2].mit_formfeed(), f.formfeed) << f.t1.toHex().toStdString() << "/" << f.t2.toHex().toStdString();
    }
}

TEST(Druckpar, FailuresAreReportedNotSwallowed)
{
    {   // empty konf[9]: the installation is wrong
        DruckerTabelle t;
        FormularTabelle f;
        // A path of blanks is treated the same as an empty one and blames KONF.DAT.
        EXPECT_EQ(lies_druckerdatei("  ", t).meldung,
                  "Kann Druckparameter nicht lesen KONF.DAT ist vermutlich falsch");
        EXPECT_EQ(lies_formulardatei("", f).meldung,
                  "Kann Formularparameter nicht lesen KONF.DAT ist vermutlich falsch");
    }
    {   // neither the new nor the old file
        QTemporaryDir leer;
        DruckerTabelle t;
        const DruckparErgebnis e = lies_druckerdatei(leer.path(), t);
        // The result is error 2 with the old file's name, since the old file is tried last once
        // the new file is missing.
        EXPECT_EQ(e.fehler, 2);
        EXPECT_TRUE(e.datei.endsWith("DRUCKPAR.DAT"));
    }
    {   // a file shorter than ten records
        QTemporaryDir dir;
        // The file holds nine whole records plus ten bytes. Anything short of ten whole records
        // gives error 100.
        schreibe(dir.filePath("DRUCKPAR.NEU"), lies(fixture("DRUCKPAR.NEU")).left(DruckerSatz::groesse * 9 + 10));
        DruckerTabelle t;
        EXPECT_EQ(lies_druckerdatei(dir.path(), t).fehler, 100);
    }
    {   // an old file with only one record
        QTemporaryDir dir;
        // The file holds 1120 bytes, one old record. The form reader falls back to this file as
        // well and fails with 100.
        schreibe(dir.filePath("DRUCKPAR.DAT"), lies(fixture("DRUCKPAR.DAT")).left(1120));
        FormularTabelle t;
        EXPECT_EQ(lies_formulardatei(dir.path(), t).fehler, 100);
    }
    {   // writing into a folder that does not exist
        DruckerTabelle t;
        // Only a nonzero code is required here.
        EXPECT_NE(schreibe_druckerdatei("/nonexistent-folder/DRUCKPAR.NEU", t).fehler, 0);
    }
}

TEST(Druckpar, DisplayNames)
{
    DruckerTabelle d;
    FormularTabelle f;
    d[1].setzeName("Laser");
    f[2].setzeName("Rechnung");
    // Number 0 gives an empty string, an unnamed record gives a single blank, and a named record
    // gives its name.
    EXPECT_EQ(zorvidruckerstr1(d, 0), "");
    EXPECT_EQ(zorvidruckerstr1(d, 1), "Laser");
    EXPECT_EQ(zorvidruckerstr1(d, 2), " ");
    EXPECT_EQ(formularstr1(f, 2), "Rechnung");
    EXPECT_EQ(formularstr1(f, 1), " ");
}

TEST(Druckpar, DamagedLengthBytesStayInsideTheField)
{
    DruckerSatz d;
    // Byte 0 is the name's length byte. A length of 200 is cut to the field's 20 characters
    // instead of reading into the following fields.
    d.setzeByte(0, 200); // name length beyond its capacity of 20
    EXPECT_EQ(d.name().size(), 20);
    // The same limit at length byte 2096 caps the output file name at 100 characters.
    d.setzeByte(2096, 255); // output file: the engine takes 100 characters
    EXPECT_EQ(d.ausgabedatei().size(), 100);
}

TEST(Druckpar, SampleInstallationFilesAreReadable)
{
    QTemporaryDir dir;
    const QString skript = QStringLiteral(TEST_DATA_DIR "/../../../scripts/sample.d/20-druckpar.sh");
    // The test is skipped, not failed, when the script or bash is missing.
    if (!QFile::exists(skript) || QStandardPaths::findExecutable("bash").isEmpty())
        GTEST_SKIP() << "no sample script or bash";
    QProcess p;
    p.start("bash", {skript, dir.path()});
    // The test waits at most 30 seconds for the script. A nonzero exit prints the script's stderr.
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    DruckerTabelle d;
    FormularTabelle f;
    // The script places konf[9] at ZORVI/NETZUSER under the given folder.
    const QString konf9 = dir.path() + "/ZORVI/NETZUSER/";
    ASSERT_TRUE(lies_druckerdatei(konf9, d).ok());
    ASSERT_TRUE(lies_formulardatei(konf9, f).ok());
    EXPECT_EQ(d[1].name(), "Listendrucker");
    EXPECT_EQ(d[1].anschluss(), "LPT1:");
    EXPECT_EQ(d[1].seitenlaenge(), 72);
    EXPECT_EQ(d[1].kopfzeilen(), 3);
    EXPECT_EQ(d[1].fusszeilen(), 2);
    EXPECT_TRUE(d[1].mit_formfeed());
    EXPECT_EQ(d[1].umlaute(), dosUmlaute());
    EXPECT_EQ(d[1].schrift(1).beschreibung.name, "Courier New");
    EXPECT_EQ(d[1].schrift(2).beschreibung.gewicht, 700);
    EXPECT_EQ(d[1].schrift(2).groesse, 14);
    EXPECT_EQ(d[1].schrift(4).beschreibung.unterstrichen, 1);
    EXPECT_EQ(d[1].unterstrichen_aus(), QByteArray("\x1b-\x00", 3));
    EXPECT_DOUBLE_EQ(d[1].rand_oben(), 1.5);
    EXPECT_DOUBLE_EQ(d[1].rand_links(), 2.0);
    EXPECT_EQ(d[8].ausgabedatei(), "C:\\ZORVI\\TEMP\\AUSGABE.TXT");
    EXPECT_EQ(zorvidruckerstr1(d, 10), "Vorschau");
    EXPECT_EQ(f[2].name(), "Rechnung");
    EXPECT_EQ(f[2].drucker_nr(), 2);
    EXPECT_EQ(f[2].startzeile(), 1);
    EXPECT_EQ(f[2].layoutbyte(23), 60);
}
