// The output engine: jobs, pages and devices, checked against golden files
// where the bytes matter. OUTPUT_GOLDEN_UPDATE=1 rewrites the golden files.

#include "foundation/allgemei.h"
#include "foundation/ausgabe.h"
#include "foundation/ausgabe_hilfen.h"
#include "foundation/hdinit.h"
#include "foundation/tests/ausgabe_doubles.h"
#include "foundation/ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace foundation;
using namespace foundation::test;

namespace {

// Reads the whole file. If the file cannot be opened it returns the marker "<fehlt>" instead of an
// empty array, so a missing output or golden file never compares equal to empty output.
QByteArray lies(const QString &pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

// Builds the path under TEST_DATA_DIR/output. With the update variable set, the actual bytes are
// written first, so the comparison that follows passes. ASSERT_TRUE here leaves only this helper,
// not the calling test.
void golden(const char *name, const QByteArray &ist)
{
    const QString pfad = QStringLiteral(TEST_DATA_DIR "/output/") + QLatin1String(name);
    if (qEnvironmentVariableIsSet("OUTPUT_GOLDEN_UPDATE")) {
        QFile f(pfad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The QFile is closed and flushed when this block ends, before lies() opens the same path
        // again.
        f.write(ist);
    }
    EXPECT_EQ(lies(pfad), ist) << "golden file " << name;
}

// 0x9a = Ü, 0x94 = ö, 0xe1 = ß, 0x84 = ä in the DOS code page.
const QByteArray kUeberschrift = "\x0e\x9a" "bersicht\x14";
// The DOS printer tests expect these bytes to be replaced by characters from the printer record's
// umlaut string (see setzeUmlaute in SetUp). Screen and file output keep them as they are.
const QByteArray kUmlaute = "Gr\x94\xe1" "e und H\x84he";

// Each test gets a fresh temporary folder with TEMP and USER subfolders, a recording UI installed
// for the test's lifetime, and one fake per outside service, all handed to Ausgabe3 through
// umgebung(). Members are built in declaration order, so rec exists before ScopedUi takes it.
// Members are destroyed in reverse order, so a goes before the fakes it points to.
class AusgabeTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingUi rec;
    ScopedUi scoped{rec};
    FakeDialoge dialoge;
    FakeDde dde;
    FakeDruckDienst dienst;
    FakeBrowser browser;
    FakeVorschau vorschau;
    FakeWindowsDrucker windows;
    // Created in SetUp rather than in the constructor, so a derived fixture's umgebung() override
    // is the one that is called.
    std::unique_ptr<Ausgabe3> a;

    // The trailing slash matters because the output code and the tests append file names such as
    // DRUCK.TMP directly to these paths.
    QString temp() const { return dir.path() + "/TEMP/"; }
    QString user() const { return dir.path() + "/USER/"; }
    QString datei(const char *name) const { return dir.filePath(QLatin1String(name)); }

    // The order matters: the folders must exist before Ausgabe3 receives them, and the converted
    // default tables must be in place before printer 4 is overwritten.
    void SetUp() override
    {
        QDir(dir.path()).mkpath("TEMP");
        QDir(dir.path()).mkpath("USER");
        a = std::make_unique<Ausgabe3>(umgebung());
        // Printers 4..7 carry the ESC/P defaults of the conversion.
        wandle_druckpar_dat(AlterDruckparSatz{}, AlterDruckparSatz{}, a->drucker);
        wandle_formulare_dat(AlterDruckparSatz{}, AlterDruckparSatz{}, a->formular);
        // Printer 4 writes to a plain file in the temporary folder so its bytes can be read back.
        // setzeSeite(72, 3, 2, 2) gives 72 lines, 3 top lines, 2 bottom lines and a 2-blank
        // indent, as the first test bears out: 72 − 3 − 2 = 67 = drucknetto.
        DruckerSatz &p = a->drucker[4];
        p.setzeAnschluss(datei("lpt.prn").toLatin1());
        p.setzeGeraet("HL-5250");
        p.setzeSeite(72, 3, 2, 2);
        p.setzeFormfeed(true);
        p.setzeSteuertext(DruckerSatz::off_grundschrift_ein, "\x1b@");
        p.setzeSteuertext(DruckerSatz::off_grundschrift_aus, "\x1bP");
        p.setzeUmlaute("[\\]{|}~");
        // List form 1 uses printer 4. The dialog path of open_drucker checks this record;
        // ListChoiceChecksTheListFormsPrinter changes it.
        a->formular[1].setzeDruckerNr(4);
    }

    virtual AusgabeUmgebung umgebung()
    {
        AusgabeUmgebung u;
        u.konf7 = temp();
        u.konf9 = user();
        u.testmodus = true;
        u.druckdienst = &dienst;
        u.dialoge = &dialoge;
        u.dde = &dde;
        u.browser = &browser;
        u.vorschau = &vorschau;
        u.windows = &windows;
        return u;
    }

    // Opens a job on a preset device without the dialog.
    bool oeffne(int ziel, int wahl = 4, bool dos = true)
    {
        a->dosdruck = dos;
        a->ausgabe_fragen = false;
        a->ausgabeziel = std::uint8_t(ziel);
        a->zorviwahl = std::uint8_t(wahl);
        return a->open_drucker();
    }

    // Writes exactly zeilen lines. The numbered lines start at 3, so each number equals the line's
    // position in the list; with 67 lines per page, "Zeile 068" opens page two.
    void liste(int zeilen)
    {
        a->druckeln(kUeberschrift);
        a->druckeln(kUmlaute);
        for (int i = 3; i <= zeilen; ++i)
            a->druckeln("Zeile " + QByteArray::number(i).rightJustified(3, '0'));
    }
};

// Splits at form feeds. A job ending with a feed leaves an empty last part, so n feeds give n + 1
// parts.
QList<QByteArray> seiten(const QByteArray &daten) { return daten.split('\x0c'); }

} // namespace

// ---------------------------------------------------------------- DOS printer

TEST_F(AusgabeTest, DosJobHasPageLengthTopAndBottomLinesAndFeeds)
{
    ASSERT_TRUE(oeffne(4));
    EXPECT_EQ(a->drucknetto, 67);
    // 140 list lines plus "Ende der Liste" make 141 lines. At 67 per page that is 67 + 67 + 7, so
    // three pages; close fills the third page.
    liste(140);
    a->drucke("Ende ");
    a->druckeln("der Liste");
    EXPECT_TRUE(a->close_drucker());
    const QByteArray daten = lies(datei("lpt.prn"));
    golden("dos_job.prn", daten);

    const QList<QByteArray> s = seiten(daten);
    ASSERT_EQ(s.size(), 4); // three pages, each ended by a form feed
    EXPECT_TRUE(s[3].isEmpty());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // 3 top lines + 67 text lines + 2 bottom lines = 72 line ends on every page, including the
        // filled last one.
        EXPECT_EQ(s[i].count("\r\n"), 72);
        EXPECT_TRUE(s[i].startsWith("\r\n\r\n\r\n  ")); // three top lines, then the indent
        EXPECT_TRUE(s[i].endsWith("\r\n\r\n\r\n"));     // last line, two bottom lines
    }
    // The grundschrift code appears once, after the first indent. The Ü of the heading became ']'
    // and ö, ß, ä became '|', '~', '{' from the record's umlaut string.
    EXPECT_TRUE(s[0].startsWith("\r\n\r\n\r\n  \x1b@ \x0e]bersicht\x14 \r\n  Gr|~e und H{he\r\n"));
    EXPECT_TRUE(s[1].contains("\r\n\r\n\r\n  Zeile 068\r\n"));
    EXPECT_TRUE(s[2].contains("  Zeile 140\r\n  Ende der Liste\r\n"));
}

TEST_F(AusgabeTest, DosTextReachesTheDeviceOnlyWithTheNextLine)
{
    QByteArray geraet;
    // An in-memory channel replaces the port file, so the test sees exactly when bytes reach the
    // device.
    a->umgebung().kanal = [&](const QString &) { return std::make_unique<SpeicherKanal>(&geraet); };
    a->drucker[4].setzeSeite(72, 0, 0, 0);
    ASSERT_TRUE(oeffne(4));
    a->drucke("Betrag:");
    a->breit(true);
    // Nothing yet: both the text and the attribute switch wait in the line buffer until the line
    // is ended.
    EXPECT_EQ(geraet, "");
    a->druckeln(" 12,50");
    EXPECT_EQ(geraet, "\x1b@" "Betrag:\x0e 12,50\r\n");
    a->drucke("Rest");
    a->close_drucker();
    EXPECT_TRUE(geraet.endsWith("\x0c" "Rest")); // written after the final feed, without line end
}

// A job with no text writes only the top lines and the start code: no fill lines and no form feed.
TEST_F(AusgabeTest, CloseOnAnEmptyPageWritesNoFillAndNoFeed)
{
    ASSERT_TRUE(oeffne(4));
    a->close_drucker();
    EXPECT_EQ(lies(datei("lpt.prn")), "\r\n\r\n\r\n\x1b@");
}

TEST_F(AusgabeTest, NeueSeiteFillsThePageAndIgnoresAnEmptyOne)
{
    // 6 lines, 1 top, 1 bottom, no indent, so 4 text lines per page. After "a" the page gets 3
    // blank fill lines, the bottom line and a feed.
    a->drucker[4].setzeSeite(6, 1, 1, 0);
    ASSERT_TRUE(oeffne(4));
    a->neue_seite(); // empty page: nothing
    a->druckeln("a");
    a->neue_seite();
    a->druckeln("b");
    a->close_drucker();
    EXPECT_EQ(lies(datei("lpt.prn")), "\r\n\x1b@" "a\r\n\r\n\r\n\r\n\r\n\x0c\r\nb\r\n\r\n\r\n\r\n\r\n\x0c");
}

TEST_F(AusgabeTest, SingleSheetAnsweredNoSilencesTheJob)
{
    a->drucker[4].setzeSeite(3, 0, 0, 0);
    a->drucker[4].setzeEinzelblatt(true);
    ASSERT_TRUE(oeffne(4));
    rec.answers = {true, false};
    liste(10);
    EXPECT_EQ(a->DruckError, 1);
    EXPECT_EQ(rec.events.count("question|Bestätigung|Bitte legen Sie ein weiteres Blatt ein"), 2);
    a->close_drucker();
    // close clears DruckError, so the next job starts fresh.
    EXPECT_EQ(a->DruckError, 0);
    EXPECT_EQ(seiten(lies(datei("lpt.prn"))).size(), 2); // one feed: after the first sheet only
}

TEST_F(AusgabeTest, PrinterPortGoesToThePrintServiceRaw)
{
    // A port name such as "LPT1:" sends the job through a spool file in TEMP to the print service.
    // The device name becomes the queue, and the colon is dropped from ausgabename.
    a->drucker[4].setzeAnschluss("LPT1:");
    ASSERT_TRUE(oeffne(4));
    EXPECT_EQ(a->ausgabename, "LPT1");
    a->druckeln("x");
    EXPECT_TRUE(a->close_drucker());
    EXPECT_EQ(dienst.auftraege, 1);
    EXPECT_EQ(dienst.warteschlange, "HL-5250");
    EXPECT_TRUE(dienst.daten.startsWith("\r\n\r\n\r\n  \x1b@x\r\n"));
    EXPECT_TRUE(dienst.daten.endsWith("\x0c"));
    EXPECT_TRUE(QDir(temp()).entryList(QDir::Files).isEmpty()); // spool file removed
}

TEST_F(AusgabeTest, RefusedHandOffToThePrintServiceIsReported)
{
    a->drucker[4].setzeAnschluss("LPT1:");
    // The fake service returns 160, so close reports failure and puts the code into the message.
    dienst.ergebnis = 160;
    ASSERT_TRUE(oeffne(4));
    a->druckeln("x");
    EXPECT_FALSE(a->close_drucker());
    ASSERT_FALSE(rec.events.isEmpty());
    EXPECT_TRUE(rec.events.last().startsWith("message|Druckfehler|Die Ausgabe auf LPT1 konnte nicht"));
    EXPECT_TRUE(rec.events.last().endsWith("Fehler: 160"));
}

TEST(LpDruckDienst, QueueNamesThatLookLikeOptionsAreRefused)
{
    // Names that start with '-' or contain a blank are rejected with 160. A program that does not
    // start also gives 160. With "true" a valid name gives 0; with "false" the empty name ends in
    // 160.
    LpDruckDienst lp;
    lp.programm = "/nonexistent/lp";
    EXPECT_EQ(lp.druckeRoh("-h", "/tmp/x"), 160);
    EXPECT_EQ(lp.druckeRoh("a b", "/tmp/x"), 160);
    EXPECT_EQ(lp.druckeRoh("ok", "/tmp/x"), 160); // the program does not start
    lp.programm = "true";
    EXPECT_EQ(lp.druckeRoh("Laser_1", "/tmp/x"), 0);
    lp.programm = "false";
    EXPECT_EQ(lp.druckeRoh("", "/tmp/x"), 160);
}

// ---------------------------------------------------------------- retry rule

TEST_F(AusgabeTest, RetryRuleAsksAndRepeatsTheWholeLine)
{
    QByteArray geraet;
    // The factory keeps a pointer to the channel it creates, so errors can be injected after open
    // has run.
    SpeicherKanal *k = nullptr;
    a->umgebung().kanal = [&](const QString &) {
        auto neu = std::make_unique<SpeicherKanal>(&geraet);
        k = neu.get();
        return neu;
    };
    a->drucker[4].setzeSeite(72, 0, 0, 0);
    ASSERT_TRUE(oeffne(4));
    // Two failed writes, each answered yes, then success: three attempts in total, and the whole
    // line reaches the device once.
    k->schreibFehler = {160, 160};
    rec.answers = {true, true};
    a->druckeln("eins");
    EXPECT_EQ(a->DruckError, 0);
    EXPECT_EQ(geraet, "\x1b@" "eins\r\n");
    EXPECT_EQ(k->schreibVersuche, 3);
    const QString frage = "question|Bestätigung|Drucker (" + QString::fromLatin1(a->ausgabename)
                          + ") ist nicht in Ordnung\nFehler: 160\nDrücken Sie \"JA\" für erneuten Versuch\n"
                            "oder \"NEIN\" für Ende des Ausdrucks ...";
    EXPECT_EQ(rec.events.count(frage), 2);

    // A single failure answered no puts the error code 101 into DruckError. Everything after that,
    // including the wide switch and close, writes nothing more.
    k->schreibFehler = {101};
    rec.answers = {false};
    a->druckeln("zwei");
    EXPECT_EQ(a->DruckError, 101);
    a->druckeln("drei"); // silent
    a->breit(true);
    EXPECT_EQ(geraet, "\x1b@" "eins\r\n");
    a->close_drucker();
    EXPECT_EQ(a->DruckError, 0);
    EXPECT_EQ(geraet, "\x1b@" "eins\r\n");
}

TEST_F(AusgabeTest, ScreenFileThatCannotBeCreatedEndsTheOpen)
{
    a->umgebung().kanal = [&](const QString &) {
        auto k = std::make_unique<SpeicherKanal>(nullptr);
        // Error 5 on opening the screen file; the one question that follows is answered no, so the
        // open fails and later output is ignored.
        k->oeffnenFehler = 5;
        return k;
    };
    rec.answers = {false};
    EXPECT_FALSE(oeffne(11));
    EXPECT_NE(a->DruckError, 0);
    a->druckeln("stray"); // does nothing
}

// ---------------------------------------------------------------- failing close

TEST_F(AusgabeTest, FullDiskAtCloseIsReported)
{
    // /dev/full accepts opening but fails every write, so the failure appears only when the buffer
    // is written at close.
    if (!QFileInfo::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    a->drucker[8].setzeAusgabedatei("/dev/full");
    // /dev/full already exists, so the replace/append question is asked; appending opens it
    // without truncation.
    dialoge.antwort = DateiVorhanden::Anhaengen;
    ASSERT_TRUE(oeffne(8, 8));
    a->druckeln("kleine Zeile"); // stays in the buffer until the close
    EXPECT_FALSE(a->close_drucker());
    ASSERT_FALSE(rec.events.isEmpty());
    EXPECT_EQ(rec.events.last(), "message|Druckfehler|Die Ausgabe auf /dev/full konnte nicht abgeschlossen "
                                 "werden.\nFehler: 101");
    EXPECT_EQ(a->DruckError, 0);
}

TEST_F(AusgabeTest, FailedFinalWriteOfAnInjectedWriterIsReported)
{
    QByteArray geraet;
    a->umgebung().kanal = [&](const QString &) {
        auto k = std::make_unique<SpeicherKanal>(&geraet);
        // Only the closing write fails. In test mode the screen file is named DRUCK.TMP, which is
        // the name the message carries.
        k->schliessFehler = 101;
        return k;
    };
    ASSERT_TRUE(oeffne(11));
    a->druckeln("x");
    EXPECT_FALSE(a->close_drucker());
    EXPECT_TRUE(rec.events.last().startsWith("message|Druckfehler|Die Ausgabe auf DRUCK.TMP"));
}

// ---------------------------------------------------------------- queue file

TEST_F(AusgabeTest, QueueFileWithTwoByteCodesIsAppendedPerJob)
{
    // Queue mode without DOS print names the file after the printer record in USER and appends
    // each job. The golden file therefore holds both jobs one after the other.
    a->drucker[4].setzeSeite(5, 1, 1, 2);
    for (int job = 0; job < 2; ++job) {
        ASSERT_TRUE(oeffne(12, 4, false));
        EXPECT_EQ(a->ausgabename, "Drucker4.war");
        a->druckeln(kUeberschrift);
        // Input in-line codes mixed with plain text and umlauts; the golden file fixes how the
        // queue encodes each of them.
        a->druckeln(QByteArray("\xcc" "fett\xcd \xca" "unter\xcb \x0f" "schmal\x12 \xae\xaf") + kUmlaute);
        a->breit(true); // switches only in DOS print
        a->druckeln("drei");
        a->druckeln("vier");
        a->close_drucker();
    }
    golden("queue_windows.war", lies(user() + "Drucker4.war"));
}

TEST_F(AusgabeTest, QueueFileInDosPrintGetsIndentAndTopAndBottomLines)
{
    a->drucker[4].setzeSeite(5, 1, 1, 2);
    ASSERT_TRUE(oeffne(12, 4, true));
    a->druckeln(kUeberschrift);
    a->breit(true);
    a->druckeln("zwei");
    a->breit(false);
    a->grundschrift(false);
    a->druckeln("drei");
    a->druckeln("vier");
    a->close_drucker();
    const QByteArray daten = lies(user() + "Drucker4.war");
    golden("queue_dos.war", daten);
    // The explicit length 9 is needed because the expected bytes contain NULs, which a plain
    // string literal would end at.
    EXPECT_TRUE(daten.startsWith(QByteArray("\r\n  \0\1 \0\3", 9)));
}

// ---------------------------------------------------------------- screen file

TEST_F(AusgabeTest, ScreenFileShowsCodesAsBlanksAndStaysInTestMode)
{
    // Record 1 gives the screen 72 text lines with no top or bottom lines, unlike printer 4's 67.
    ASSERT_TRUE(oeffne(11, 1, false));
    EXPECT_EQ(a->drucknetto, 72);
    a->druckeln(kUeberschrift);
    a->druckeln(QByteArray("\xcc" "fett\xcd|\xae\xaf|") + kUmlaute);
    for (int i = 0; i < 100; ++i)
        a->druckeln("Zeile " + QByteArray::number(i));
    a->drucke("ohne ");
    a->druckeln("Ende");
    a->close_drucker();
    const QString pfad = temp() + "DRUCK.TMP";
    EXPECT_EQ(browser.pfad, pfad);
    EXPECT_TRUE(QFileInfo::exists(pfad));
    EXPECT_EQ(browser.inhalt, lies(pfad));
    // The screen file gets no form feeds even though 102 lines exceed one page.
    EXPECT_FALSE(browser.inhalt.contains('\x0c'));
    golden("bildschirm.tmp", browser.inhalt);
}

TEST_F(AusgabeTest, ScreenFileInDosPrintHasTheSameBytes)
{
    ASSERT_TRUE(oeffne(11, 1, true));
    a->druckeln(kUeberschrift);
    a->drucke("ohne ");
    a->druckeln("Ende");
    a->close_drucker();
    // The close fills the page up to its 72 lines.
    EXPECT_EQ(browser.inhalt, " \x9a" "bersicht \r\nohne Ende\r\n" + QByteArray(70 * 2, '\0').replace(QByteArray(2, '\0'), "\r\n"));
}

class AusgabeOhneTestmodus : public AusgabeTest {
protected:
    // Takes effect because SetUp calls the virtual umgebung() after construction.
    AusgabeUmgebung umgebung() override
    {
        AusgabeUmgebung u = AusgabeTest::umgebung();
        u.testmodus = false;
        return u;
    }
};

TEST_F(AusgabeOhneTestmodus, ScreenFileIsRemovedAfterDisplay)
{
    if (qEnvironmentVariableIsSet("AUTOTEST"))
        GTEST_SKIP() << "AUTOTEST is set";
    // With a station number the screen file is DRUCKn.TMP. Outside test mode it is deleted once
    // the browser has shown it.
    a->umgebung().stationsnummer = 5;
    ASSERT_TRUE(oeffne(11));
    EXPECT_EQ(a->ausgabename, "DRUCK5.TMP");
    a->druckeln("x");
    a->close_drucker();
    EXPECT_EQ(browser.pfad, temp() + "DRUCK5.TMP");
    EXPECT_TRUE(browser.inhalt.startsWith("x\r\n"));
    EXPECT_FALSE(QFileInfo::exists(browser.pfad));
}

TEST_F(AusgabeOhneTestmodus, WithoutStationNumberEachJobGetsItsOwnScreenFile)
{
    if (qEnvironmentVariableIsSet("AUTOTEST"))
        GTEST_SKIP() << "AUTOTEST is set";
    // Station 0 gives each job a file named DRUCK0-….TMP, so a second Ausgabe3 on the same TEMP
    // folder gets another name. Both files are removed after display.
    ASSERT_TRUE(oeffne(11));
    const QByteArray erster = a->ausgabename;
    EXPECT_TRUE(erster.startsWith("DRUCK0-")) << erster.constData();
    EXPECT_TRUE(erster.endsWith(".TMP"));
    Ausgabe3 zweite(umgebung()); // another program on the same temporary folder
    zweite.ausgabe_fragen = false;
    zweite.ausgabeziel = 11;
    ASSERT_TRUE(zweite.open_drucker());
    EXPECT_NE(zweite.ausgabename, erster);
    zweite.close_drucker();
    a->druckeln("x");
    a->close_drucker();
    EXPECT_TRUE(browser.inhalt.startsWith("x\r\n"));
    EXPECT_TRUE(QDir(temp()).entryList(QDir::Files).isEmpty());
}

// ---------------------------------------------------------------- file device

TEST_F(AusgabeTest, FileDeviceReplacesOrAppendsAsAnswered)
{
    struct Fall {
        const char *was;
        DateiVorhanden antwort;
        bool offen;
        QByteArray inhalt;
    };
    // The file device in non-DOS mode keeps the DOS-code-page umlauts and shows the heading's
    // codes as blanks.
    QByteArray zeilen = " \x9a" "bersicht \r\nGr\x94\xe1" "e und H\x84he\r\n";
    for (int i = 2; i < 72; ++i) // the close fills the page
        zeilen += "\r\n";
    const Fall faelle[] = {
        {"replace", DateiVorhanden::Ersetzen, true, zeilen},
        {"append", DateiVorhanden::Anhaengen, true, "alt\r\n" + zeilen},
        {"cancel", DateiVorhanden::Abbruch, false, "alt\r\n"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        const QString pfad = datei("liste.txt");
        // Recreated each round so every case starts from the same old content.
        QFile::remove(pfad);
        {
            QFile alt(pfad);
            ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
            alt.write("alt\r\n");
        }
        a->drucker[8].setzeAusgabedatei(pfad.toLatin1());
        dialoge.antwort = f.antwort;
        dialoge.aufrufe.clear();
        EXPECT_EQ(oeffne(8, 8, false), f.offen);
        EXPECT_TRUE(dialoge.aufrufe.contains("datei_vorhanden"));
        if (f.offen) {
            a->druckeln(kUeberschrift);
            a->druckeln(kUmlaute);
            a->close_drucker();
        } else {
            // Cancelling the existing-file question fails the open, sets DruckError to 1 and
            // leaves the file untouched.
            EXPECT_EQ(a->DruckError, 1);
        }
        EXPECT_EQ(lies(pfad), f.inhalt);
    }
    // A new file needs no question; record 8's umlaut codes apply.
    a->drucker[8].setzeUmlaute("AOUaous");
    const QString neu = datei("neu.txt");
    a->drucker[8].setzeAusgabedatei(neu.toLatin1());
    dialoge.aufrufe.clear();
    ASSERT_TRUE(oeffne(8, 8, true));
    a->druckeln(kUmlaute);
    a->close_drucker();
    EXPECT_FALSE(dialoge.aufrufe.contains("datei_vorhanden"));
    golden("datei.txt", lies(neu));
}

TEST_F(AusgabeTest, DdeModeSendsOneCellPerCallAndIgnoresPages)
{
    // This output-file name puts record 8 into DDE mode; the service name is trimmed and
    // upper-cased to TARIX.
    a->drucker[8].setzeAusgabedatei("tarix ");
    ASSERT_TRUE(oeffne(8, 8));
    EXPECT_TRUE(a->dde_modus);
    a->DruckError = 7; // ignored in DDE mode
    // drucke sends one cell and moves one column right; druckeln sends one and starts the next
    // row. Numbers pass through zahl_fuer_dde, and the DOS ä byte arrives as its Latin-1 form.
    a->drucke(" 12.50");
    a->drucke("1.2.3");
    a->druckeln("A-1");
    a->druckeln("\x84");
    a->close_drucker();
    EXPECT_FALSE(a->dde_modus);
    EXPECT_EQ(dde.aufrufe, QStringList({"verbinden:TARIX:VISTRAL", "TARIX:1;1;12,50", "TARIX:1;2;1.2.3",
                                        "TARIX:1;3;A-1", QString::fromLatin1("TARIX:2;1;\xe4"), "loesen"}));
    a->drucker[8].setzeAusgabedatei("TARIX2");
    dde.aufrufe.clear();
    ASSERT_TRUE(oeffne(8, 8));
    a->close_drucker();
    EXPECT_EQ(dde.aufrufe.first(), "verbinden:TARIX2:VISTRAL");
}

// ---------------------------------------------------------------- other devices

TEST_F(AusgabeTest, NoDeviceWritesNothing)
{
    // These device codes open and close successfully but create no file in either folder.
    for (int ziel : {0, 9, 10}) {
        SCOPED_TRACE(ziel);
        ASSERT_TRUE(oeffne(ziel, 9));
        a->druckeln("x");
        a->neue_seite();
        EXPECT_TRUE(a->close_drucker());
    }
    EXPECT_TRUE(QDir(temp()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(user()).entryList(QDir::Files).isEmpty());
}

TEST_F(AusgabeTest, PreviewCancelledOnAPageFeedSilencesTheJob)
{
    // 4 lines, 1 top, 1 bottom, indent 1, so 2 text lines per page. The fake cancels at the third
    // page feed, so the preview holds only the first two pages.
    a->drucker[4].setzeSeite(4, 1, 1, 1);
    vorschau.abbrechenBeiSeite = 3;
    ASSERT_TRUE(oeffne(13, 4, true));
    EXPECT_EQ(vorschau.zeilen, 4);
    EXPECT_EQ(a->drucknetto, 2);
    liste(10);
    EXPECT_EQ(a->DruckError, 1);
    EXPECT_TRUE(a->abgebrochen);
    a->close_drucker();
    EXPECT_FALSE(vorschau.gezeigt);
    EXPECT_TRUE(vorschau.geschlossen);
    EXPECT_EQ(vorschau.daten, "\r\n  \x9a" "bersicht \r\n Gr\x94\xe1" "e und H\x84he\r\n\r\n"
                              "\r\n Zeile 003\r\n Zeile 004\r\n\r\n");
}

TEST_F(AusgabeTest, PreviewInWindowsModeTakesThePrintersLinesPerPage)
{
    // In Windows mode the preview's line count comes from the printer, not from record 4's 72
    // lines.
    ASSERT_TRUE(oeffne(13, 4, false));
    EXPECT_EQ(vorschau.zeilen, 50);
    EXPECT_EQ(a->drucknetto, 45);
    a->druckeln("x");
    a->close_drucker();
    EXPECT_TRUE(vorschau.gezeigt);
}

TEST_F(AusgabeTest, WindowsPrinterJob)
{
    DruckerSatz &p = a->drucker[4];
    p.setzeSeite(0, 0, 0, 0);
    // Font 1 is the base font and font 2 the one the heading's codes select; close reverts to the
    // device default.
    p.setzeSchriftgroesse(1, 10);
    p.setzeSchriftgroesse(2, 14);
    a->formular[1].setzeRtf(true, "C:\\OVERLAY\\ERSTE.RTF");
    ASSERT_TRUE(oeffne(4, 4, false));
    // 3300 px high, 1.5 cm / 2 cm margins are 0 here; line height 60 divides 3300.
    EXPECT_EQ(a->drucknetto, 55);
    a->druckeln(kUeberschrift);
    a->breit(true);
    a->druckeln("W");
    a->breit(false);
    // Heading, "W" and 55 lines make 57 lines against 55 per page, so exactly one page break.
    for (int i = 0; i < 55; ++i)
        a->druckeln("z");
    a->close_drucker();
    const QStringList &e = windows.ereignisse;
    EXPECT_EQ(e.first(), "oeffnen:HL-5250:0:1:0");
    EXPECT_EQ(e.count("seite_beenden"), 1);
    EXPECT_EQ(e.count("seite_beginnen"), 1);
    // The first page's overlay, printed before the page ends; the following pages have none.
    EXPECT_EQ(e.filter(QRegularExpression("^rtf:.*OVERLAY/ERSTE\\.RTF$")).size(), 1);
    EXPECT_LT(e.indexOf(QRegularExpression("^rtf:")), e.indexOf("seite_beenden"));
    // Leading blank, switch to font 2 for the heading, the Ü converted to Latin-1, back to font 1,
    // trailing blank, end of line.
    const QStringList erwartet = {"text: ", "schrift::14", QString::fromLatin1("text:\xdc" "bersicht"), "schrift::10",
                                  "text: ", "eol"};
    const int i = e.indexOf("text: ");
    ASSERT_GE(i, 0);
    EXPECT_EQ(e.mid(i, erwartet.size()), erwartet);
    EXPECT_EQ(e.last(), "zuruecksetzen:0:0");
    EXPECT_EQ(a->schriften.tiefe(), 0); // font 1 popped at close
}

TEST_F(AusgabeTest, WindowsFontThatIsNotDefinedKeepsTheCurrentFont)
{
    // Font 2 keeps size 0, so the heading's codes produce no font switch and the stack stays at
    // the base font.
    a->drucker[4].setzeSchriftgroesse(1, 10);
    ASSERT_TRUE(oeffne(4, 4, false));
    windows.ereignisse.clear();
    a->druckeln(kUeberschrift); // font 2 has size 0
    EXPECT_EQ(windows.ereignisse, QStringList({"text: ", QString::fromLatin1("text:\xdc" "bersicht"), "text: ", "eol"}));
    EXPECT_EQ(a->schriften.tiefe(), 1);
    a->close_drucker();
}

TEST(Ausgabe, LinesPerPageFromPrinterMetrics)
{
    // Offsets 2065 and 2071 hold the top and bottom margins in centimetres. A line height of 0
    // gives -1, meaning no line count can be derived.
    DruckerSatz s;
    s.setzeReal48(2065, 2.54); // 1 inch top
    s.setzeReal48(2071, 1.27); // half an inch bottom
    struct Fall {
        DruckerMetrik m;
        int netto;
    };
    const Fall faelle[] = {
        {{50, 10, 12, 3300, 300}, 47}, // 3300 - 300 - 150 = 2850, not a multiple of 60: (2850-22)/60
        {{50, 10, 12, 3450, 300}, 50}, // 3000 = 50 * 60 exactly
        {{0, 0, 0, 3300, 300}, -1},    // line height 0
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(drucknettoAusMetrik(f.m, s), f.netto);
}

// ---------------------------------------------------------------- dialogs and settings

TEST_F(AusgabeTest, ListChoiceChecksTheListFormsPrinter)
{
    // Printer 5 has no port, so the open is refused with a message before any dialog. Record 8
    // with no output file gets its own message.
    a->formular[1].setzeDruckerNr(5); // printer 5 has no port
    EXPECT_FALSE(a->open_drucker());
    EXPECT_EQ(rec.events.last(), "message|Hinweis|Dem Listenformular-Drucker ist keine Ausgabeschnittstelle zugeordnet");
    EXPECT_TRUE(dialoge.aufrufe.isEmpty());
    a->formular[1].setzeDruckerNr(8);
    EXPECT_FALSE(a->open_drucker());
    EXPECT_EQ(rec.events.last(), "message|Hinweis|Der Listenformular-Datei ist keine Ausgabedatei zugeordnet");
    a->formular[1].setzeDruckerNr(0);
    // Only with no printer is the list dialog shown; cancelling it gives the no-printer message
    // and leaves DruckError at 1.
    dialoge.wahl.ok = false;
    EXPECT_FALSE(a->open_drucker());
    EXPECT_EQ(rec.events.last(), "message|Hinweis|Dem Listenformular ist kein Drucker zugeordnet");
    EXPECT_EQ(dialoge.aufrufe, QStringList({"liste"}));
    EXPECT_EQ(a->DruckError, 1); // stray output after a refused open does nothing
}

TEST_F(AusgabeTest, ListChoiceTakesTheDialogsDevice)
{
    // Choosing the screen in the dialog sets device 11, makes the screen the new preset and clears
    // nur_drucker. The dialog itself was offered the old preset, which was no screen.
    dialoge.wahl.ok = true;
    dialoge.wahl.zorviwahl = 4;
    dialoge.wahl.bildschirm = true;
    a->nur_drucker = true;
    a->vorgabe_bildschirm = false;
    ASSERT_TRUE(a->open_drucker());
    EXPECT_FALSE(dialoge.letzteVorgabe.bildschirm);
    EXPECT_FALSE(a->nur_drucker);
    EXPECT_TRUE(a->vorgabe_bildschirm);
    EXPECT_EQ(a->ausgabeziel, 11);
    EXPECT_EQ(a->formularwahl, 1);
    EXPECT_TRUE(dialoge.aufrufe.contains("abbruch_zeigen"));
    a->close_drucker();
    EXPECT_TRUE(dialoge.aufrufe.contains("abbruch_schliessen"));
}

TEST_F(AusgabeTest, PresetDeviceOpensWithoutDialogAndCloseResetsTheSettings)
{
    // Each of these settings lasts for one job only; close restores all of them, together with
    // ausgabe_fragen and the abort window.
    a->ohne_umwandlung = true;
    a->seite_auffuellen = false;
    a->querformat = true;
    a->setze_abbruchfenster(false);
    ASSERT_TRUE(oeffne(11));
    EXPECT_TRUE(dialoge.aufrufe.isEmpty());
    a->druckeln(kUeberschrift); // unconverted
    a->close_drucker();
    EXPECT_EQ(browser.inhalt, kUeberschrift + "\r\n"); // and no fill: seite_auffuellen was off
    EXPECT_TRUE(a->ausgabe_fragen);
    EXPECT_FALSE(a->ohne_umwandlung);
    EXPECT_TRUE(a->seite_auffuellen);
    EXPECT_FALSE(a->querformat);
    EXPECT_TRUE(a->abbruchfenster_anzeigen);
}

TEST_F(AusgabeTest, AbortButtonStopsTheJob)
{
    ASSERT_TRUE(oeffne(11));
    a->druckeln("eins");
    // The abort button, checked on the next line, sets DruckError to 255 and drops that line.
    dialoge.abbruch = true;
    a->druckeln("zwei");
    EXPECT_EQ(a->DruckError, 255);
    a->close_drucker();
    EXPECT_EQ(browser.inhalt, "eins\r\n"); // a silent job fills no page
}

TEST_F(AusgabeTest, FormModeHeadTextsAndFaxNumber)
{
    // A form name of the shape "FritzFax!n …" makes close report n as the fax number, here 42.
    a->formular[3].setzeName("FritzFax!42 Kunde");
    a->formular[3].setzeDruckerNr(4);
    for (int i = 0; i < 8; ++i)
        a->tsdaten[i] = "Kopf " + QByteArray::number(i + 1);
    int fax = 0;
    a->faxnummer_melden = [&](int n) { fax = n; };
    dialoge.wahl.ok = true;
    dialoge.wahl.formularwahl = 3;
    dialoge.wahl.zorviwahl = 4;
    a->dosdruck = false;
    a->formularmodus = true;
    // In form mode the eight head texts are copied into the chosen form's head fields; the checks
    // pin slots 1, 3 and 5 to texts 1, 8 and 7.
    ASSERT_TRUE(a->oeffne_ausgabe(false, {}, false, 1));
    EXPECT_EQ(dialoge.aufrufe.first(), "formular:1");
    EXPECT_EQ(a->formular[3].kopftext(1), "Kopf 1");
    EXPECT_EQ(a->formular[3].kopftext(3), "Kopf 8");
    EXPECT_EQ(a->formular[3].kopftext(5), "Kopf 7");
    a->close_drucker();
    EXPECT_EQ(fax, 42);
}

TEST(AusgabeHilfen, Texts)
{
    // Only a plain number gets its point turned into a comma and its leading blank dropped. itoa
    // and itos right-justify to the width and never cut a longer value. The fax number is 0 unless
    // digits follow the prefix.
    EXPECT_EQ(zahl_fuer_dde(" 12.50"), "12,50");
    EXPECT_EQ(zahl_fuer_dde("-3"), "-3");
    EXPECT_EQ(zahl_fuer_dde("1.2.3"), "1.2.3");
    EXPECT_EQ(zahl_fuer_dde(" A-1"), " A-1");
    EXPECT_EQ(dde_zelle(3, 12), "3;12;");
    EXPECT_EQ(itoa(7, 4), "   7");
    EXPECT_EQ(itoa(12345, 2), "12345");
    EXPECT_EQ(itor(3.14159, 10, 2), "      3.14");
    EXPECT_EQ(itos("K1", 5), "   K1");
    EXPECT_EQ(faxnummer_aus_name("FRITZFAX! 7"), 7);
    EXPECT_EQ(faxnummer_aus_name("FRITZFAX!xx"), 0);
    EXPECT_EQ(faxnummer_aus_name("Rechnung"), 0);
}

// ---------------------------------------------------------------- start-up

TEST(AusgabeStart, ReadsTheTablesFromKonf9AndTakesTheInstallationSwitches)
{
    QTemporaryDir dir;
    // The start-up reads its tables from konf[9]; the global switches set here are global state,
    // so hdinit_zuruecksetzen restores them for later tests.
    for (const char *d : {"DRUCKPAR.NEU", "FORMULAR.DAT"})
        QFile::copy(QStringLiteral(TEST_DATA_DIR "/output/") + QLatin1String(d), dir.filePath(QLatin1String(d)));
    const QByteArray pfad = dir.path().toLatin1() + "/";
    konf[7] = pfad;
    konf[9] = pfad;
    flag_dosdruck = false;
    fu_spalte11 = true;
    Ausgabe3 a;
    ASSERT_TRUE(ausgabe_starten(a));
    EXPECT_EQ(a.drucker[1].name(), "Listendrucker");
    EXPECT_EQ(a.formular[1].name(), "Liste");
    EXPECT_FALSE(a.ist_dosdruck());
    EXPECT_TRUE(a.umgebung().ohne_seitenhintergrund);
    EXPECT_EQ(a.umgebung().konf9, dir.path() + "/");
    hdinit_zuruecksetzen();
}

TEST(AusgabeStart, MissingParameterFilesAreAFatalFileError)
{
    struct ProgrammEnde {};
    QTemporaryDir leer;
    konf[9] = leer.path().toLatin1() + "/";
    RecordingUi rec;
    ScopedUi scoped(rec);
    int code = 0;
    // The exit hook throws so that the fatal end leaves ausgabe_starten without ending the test
    // process. The code it receives is checked below.
    setze_programmende([&](int c) {
        code = c;
        throw ProgrammEnde{};
    });
    Ausgabe3 a;
    EXPECT_THROW(ausgabe_starten(a), ProgrammEnde);
    EXPECT_EQ(code, kDateifehlerExitCode);
    ASSERT_FALSE(rec.events.isEmpty());
    EXPECT_TRUE(rec.events.last().startsWith("message|Datei-Fehler ...|Fehler: 2\n")) << rec.events.last().toStdString();
    EXPECT_TRUE(rec.events.last().endsWith("DRUCKPAR.DAT"));

    // With konf[9] empty the start-up reports a wrong KONF.DAT instead of a missing file.
    konf[9] = "";
    EXPECT_THROW(ausgabe_starten(a), ProgrammEnde);
    EXPECT_EQ(rec.events.last(), "message|Hinweis|Kann Druckparameter nicht lesen KONF.DAT ist vermutlich falsch");
    setze_programmende({});
    hdinit_zuruecksetzen();
}

TEST_F(AusgabeTest, FormChoiceSetsTheDeviceAndWarnsAboutMissingPrinters)
{
    struct Fall {
        const char *was;
        int zorviwahl;
        bool datei, bildschirm, warteschlange, vorschau;
        int ziel, wahlDanach;
        const char *meldung; // nullptr: none, and the screen becomes the preset again
    };
    const Fall faelle[] = {
        {"printer with port", 4, false, false, false, false, 4, 4, nullptr},
        {"printer without port", 5, false, false, false, false, 5, 5,
         "Dem Formular-Drucker ist keine Ausgabeschnittstelle zugeordnet"},
        {"no printer", 0, false, false, false, false, 0, 0, "Dem Formular ist kein Drucker zugeordnet"},
        {"file", 4, true, false, false, false, 8, 8, nullptr},
        {"screen", 5, false, true, false, false, 11, 5, "Dem Formular-Drucker ist keine Ausgabeschnittstelle zugeordnet"},
        {"queue and preview: preview wins", 4, false, false, true, true, 13, 4, nullptr},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        rec.events.clear();
        // Reset each round so no choice from an earlier case carries over.
        dialoge.wahl = {};
        dialoge.wahl.ok = true;
        dialoge.wahl.formularwahl = 2;
        dialoge.wahl.zorviwahl = f.zorviwahl;
        dialoge.wahl.datei = f.datei;
        dialoge.wahl.bildschirm = f.bildschirm;
        dialoge.wahl.warteschlange = f.warteschlange;
        dialoge.wahl.vorschau = f.vorschau;
        // Cleared each round. Only a case with no warning sets the screen preset again, and the
        // checks below rely on that.
        a->vorgabe_bildschirm = false;
        EXPECT_TRUE(a->waehle_formularausgabe());
        EXPECT_EQ(a->ausgabeziel, f.ziel);
        EXPECT_EQ(a->zorviwahl, f.wahlDanach);
        EXPECT_EQ(a->formularwahl, 2);
        if (f.meldung) {
            EXPECT_EQ(rec.events, QStringList({QString("message|Hinweis|") + QString::fromUtf8(f.meldung)}));
            EXPECT_FALSE(a->vorgabe_bildschirm);
        } else {
            EXPECT_TRUE(rec.events.isEmpty());
            EXPECT_TRUE(a->vorgabe_bildschirm);
        }
    }
}

TEST_F(AusgabeTest, AttributeSwitchesPerDevice)
{
    struct Fall {
        const char *was;
        int ziel;
        QByteArray erwartet; // device bytes of: breit(1) schmal(1) "x" schmal(0) breit(0) grundschrift(0) "y"
    };
    const Fall faelle[] = {
        {"DOS printer", 4, QByteArray("\x1b@\x0e\x0fx\r\n\x12\x14\x1bPy\r\n")},
        {"queue", 12, QByteArray("\0\1\0\3\0\5x\r\n\0\6\0\4\0\2y\r\n", 18)},
        {"screen: no codes", 11, QByteArray("x\r\ny\r\n")},
    };
    // No top lines or indent, and no fill at close, so each channel holds only the attribute codes
    // and the two lines.
    a->drucker[4].setzeSeite(72, 0, 0, 0);
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        QByteArray geraet;
        a->umgebung().kanal = [&](const QString &) { return std::make_unique<SpeicherKanal>(&geraet); };
        ASSERT_TRUE(oeffne(f.ziel, 4, true));
        a->breit(true);
        a->schmal(true);
        a->druckeln("x");
        a->schmal(false);
        a->breit(false);
        a->grundschrift(false);
        a->druckeln("y");
        a->seite_auffuellen = false;
        a->close_drucker();
        EXPECT_EQ(geraet, f.erwartet);
    }
}
