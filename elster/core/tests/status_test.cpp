/*
 * Tests the return-status store. For each transfer kind, client and year it keeps a 12-character
 * string, one character per period, in the REQUEST section of elsterlink_r.ini in the working
 * folder. From a status character it derives an 11-character column text. The fixture points the
 * working folder at a fresh temporary elsterlink folder and clears the global view-only flag
 * nur_anzeigen before and after each test. Writes go through schreibe_rueckgabestatus and reads
 * through lies_rueckgabestatus; roh reads raw stored values to check the key layout, and reported
 * errors land in a RecordingUi.
 */
#include "elster/core/status.h"

#include "elster/core/einstellungen.h"
#include "foundation/ui.h"
#include "platform/fs/fileio.h"
#include "platform/ini/inifile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

using namespace elster;

namespace {

class StatusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // setze_arbeitsordner sets global state, so each test points it at its own folder.
        ordner = tmp.path() + "/elsterlink/";
        setze_arbeitsordner(ordner);
        // Cleared in both SetUp and TearDown, so a test that turns on view-only mode cannot leak
        // it into later tests.
        nur_anzeigen = false;
    }
    void TearDown() override { nur_anzeigen = false; }
    // Loads the status file fresh and returns the stored value for key under REQUEST, or "<fehlt>"
    // when the key is absent, without the padding lies_rueckgabestatus applies.
    QString roh(const QString &key)
    {
        platform::ini::IniFile ini(statusdatei());
        ini.load();
        return ini.readString("REQUEST", key, "<fehlt>");
    }
    QTemporaryDir tmp;
    QString ordner;
    foundation::RecordingUi rec;
    foundation::ScopedUi scoped{rec};
};

// Each kind maps to a two-letter code that starts the key, followed by client and year. Kinds 4
// and 6 share LP, and kinds 5, 15 and 0 have no code, so their key is client and year alone.
TEST(StatusCode, EveryKindHasItsCode)
{
    const struct {
        int art;
        const char *code;
    } faelle[] = {{1, "LA"},  {2, "FI"},  {3, "LB"},  {4, "LP"},  {6, "LP"}, {7, "DF"}, {8, "AN"},
                  {9, "AB"},  {12, "R1"}, {13, "R2"}, {14, "MO"}, {16, "R4"}, {5, ""}, {15, ""}, {0, ""}};
    for (const auto &f : faelle) {
        EXPECT_EQ(status_code(f.art), QString::fromLatin1(f.code)) << f.art;
        EXPECT_EQ(status_schluessel(f.art, "001", "2013"), QString::fromLatin1(f.code) + "0012013") << f.art;
    }
}

// With an existing file the character picks the text, and unknown characters give an empty string.
// With a missing file every character gives the dashed text.
TEST_F(StatusTest, ColumnTextsForEveryCharacter)
{
    const QString datei = tmp.path() + "/LSTA03.xml";
    // saveWhole and readWhole report failure as true, so ASSERT_FALSE checks that the file was
    // written.
    ASSERT_FALSE(platform::fs::saveWhole(datei, "<DatenTeil/>"));
    const struct {
        const char *zeichen;
        const char *text;
    } faelle[] = {
        {"?", "     ???   "}, {"2", "     ???   "}, {"0", "      X    "}, {"1", "     -F-   "},
        {"3", "     TEST  "}, {"4", "   Stufe 2 "}, {"5", "   Stufe 4 "}, {"6", "   Stufe 6 "},
        {"7", ""},            {"", ""},
    };
    for (const auto &f : faelle) {
        const QString text = status_text(datei, QString::fromLatin1(f.zeichen));
        EXPECT_EQ(text, QString::fromLatin1(f.text)) << f.zeichen;
        // Every non-empty text is exactly 11 characters wide.
        EXPECT_TRUE(text.isEmpty() || text.size() == 11);
        EXPECT_EQ(status_text(datei + ".fehlt", QString::fromLatin1(f.zeichen)), "  ---------") << f.zeichen;
    }
    // The file to check is found whatever its case.
    EXPECT_EQ(status_text(tmp.path() + "/lsta03.XML", "0"), "      X    ");
}

// Missing keys read as twelve '?'. Each write must land only in its own key and position; for
// example, period 12 of client 001 in 2013 is the last character of LA0012013.
TEST_F(StatusTest, TableOfClientsYearsAndPeriods)
{
    EXPECT_EQ(lies_rueckgabestatus(1, "001", "2013"), "????????????");

    schreibe_rueckgabestatus(1, "001", "2013", u'0', "03");
    EXPECT_EQ(roh("LA0012013"), "??0?????????");

    const struct {
        int art;
        const char *mandant, *jahr, *periode;
        char zeichen;
    } schreiben[] = {
        {1, "001", "2013", "01", '1'}, {1, "001", "2013", "12", '3'}, {1, "002", "2013", "01", '0'},
        {1, "001", "2012", "06", '0'}, {2, "001", "2013", "02", '1'}, {3, "001", "2013", "01", '2'},
        {6, "001", "2013", "05", '0'}, {14, "001", "2013", "04", '5'},
    };
    for (const auto &s : schreiben)
        schreibe_rueckgabestatus(s.art, s.mandant, s.jahr, QChar(s.zeichen), s.periode);

    EXPECT_EQ(lies_rueckgabestatus(1, "001", "2013"), "1?0????????3");
    EXPECT_EQ(lies_rueckgabestatus(1, "002", "2013"), "0???????????");
    EXPECT_EQ(lies_rueckgabestatus(1, "001", "2012"), "?????0??????");
    EXPECT_EQ(lies_rueckgabestatus(2, "001", "2013"), "?1??????????");
    EXPECT_EQ(lies_rueckgabestatus(3, "001", "2013"), "2???????????");
    // Kind 6 reads and writes the protocol-request key of kind 4.
    EXPECT_EQ(lies_rueckgabestatus(4, "001", "2013"), "????0???????");
    EXPECT_EQ(roh("LP0012013"), "????0???????");
    // Kind 14 is stored under MO; its period 04 is the fourth character.
    EXPECT_EQ(roh("MO0012013"), "???5????????");
    EXPECT_TRUE(rec.events.isEmpty());
}

// In view-only mode a write does not create the status file.
TEST_F(StatusTest, ViewOnlyWritesNothing)
{
    nur_anzeigen = true;
    schreibe_rueckgabestatus(1, "001", "2013", u'0', "03");
    EXPECT_FALSE(QFile::exists(ordner + "elsterlink_r.ini"));
}

// A kind without a code is reported but still written, under the key of client and year alone. A
// period that is not a number is reported and changes no character.
TEST_F(StatusTest, KindWithoutCodeAndPeriodThatIsNoNumberAreReported)
{
    schreibe_rueckgabestatus(5, "001", "2013", u'0', "02");
    ASSERT_EQ(rec.events.size(), 1);
    EXPECT_TRUE(rec.events[0].endsWith(QStringLiteral("Fehler bei zuweisen Rückgabecode zu Übertragungsart >5< .")));
    // The empty code leaves the key 0012013, and period 02 sets the second character.
    EXPECT_EQ(roh("0012013"), "?0??????????");

    rec.events.clear();
    schreibe_rueckgabestatus(1, "001", "2013", u'0', "xx");
    ASSERT_EQ(rec.events.size(), 1);
    EXPECT_TRUE(rec.events[0].endsWith(QStringLiteral("Fehler bei zuweisen Rückgabecode zu Monat >xx< .")));
    // The key is stored, but every character is still '?'.
    EXPECT_EQ(roh("LA0012013"), "????????????");
}

// A stored value shorter than 12 characters is padded with '?' on read and write. Section and key
// match regardless of case, and comments and other keys survive a write.
TEST_F(StatusTest, ShortStoredValueIsFilledUpAndOtherKeysAreKept)
{
    QDir().mkpath(ordner);
    // Upper-case file name with a lower-case section and key, to check matching regardless of
    // case.
    ASSERT_FALSE(platform::fs::saveWhole(ordner + "ELSTERLINK_R.INI",
                                         "; Status\r\n[request]\r\nla0012013=01\r\nLB0012013=000000000000\r\n"));
    EXPECT_EQ(lies_rueckgabestatus(1, "001", "2013"), "01??????????");
    schreibe_rueckgabestatus(1, "001", "2013", u'3', "04");
    EXPECT_EQ(lies_rueckgabestatus(1, "001", "2013"), "01?3????????");
    EXPECT_EQ(lies_rueckgabestatus(3, "001", "2013"), "000000000000");
    QByteArray inhalt;
    ASSERT_FALSE(platform::fs::readWhole(ordner + "ELSTERLINK_R.INI", inhalt));
    // The leading comment line is still there after the rewrite.
    EXPECT_TRUE(inhalt.startsWith("; Status\r\n"));
}

// loesche_protokollantwort deletes the answer file and sets that period of the protocol-request
// entry to '2'.
TEST_F(StatusTest, ProtocolAnswerIsDeletedAndTheRequestIsDue)
{
    const QString antwort = tmp.path() + "/send/RUECKPR03.xml";
    QDir().mkpath(tmp.path() + "/send");
    ASSERT_FALSE(platform::fs::saveWhole(antwort, "<x/>"));
    schreibe_rueckgabestatus(4, "001", "2013", u'0', "03");
    loesche_protokollantwort(antwort, "001", "2013", "03");
    EXPECT_FALSE(QFile::exists(antwort));
    EXPECT_EQ(lies_rueckgabestatus(4, "001", "2013"), "??2?????????");
    EXPECT_EQ(status_text(antwort, "2"), "  ---------");
}

// Two real processes write different periods of the same keys at the same
// time; under the lock none of their updates is lost.
TEST_F(StatusTest, TwoProcessesLoseNoUpdate)
{
    QDir().mkpath(ordner);
    // The pipe is the start signal: each child blocks in read until the parent closes the write
    // end, and then both reads return end-of-file together.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    constexpr int kJahre = 15;
    pid_t kinder[2];
    for (int k = 0; k < 2; ++k) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child closes its inherited write end; otherwise its own copy would keep the pipe
            // open and read would never return.
            close(start[1]);
            char c;
            (void)!read(start[0], &c, 1); // both begin together
            // Child 0 writes '0' into periods 01 to 06 and child 1 writes '1' into 07 to 12, for
            // 15 years each, so both update the same keys at the same time.
            for (int p = 1; p <= 6; ++p)
                for (int j = 0; j < kJahre; ++j)
                    schreibe_rueckgabestatus(1, "001", QString::number(2000 + j), k == 0 ? u'0' : u'1',
                                             QStringLiteral("%1").arg(p + 6 * k, 2, 10, QLatin1Char('0')));
            // _exit ends the child without running the gtest and static destructors it inherited
            // from the parent.
            _exit(0);
        }
        kinder[k] = pid;
    }
    close(start[0]);
    close(start[1]); // releases both readers
    for (pid_t pid : kinder) {
        int st = 0;
        // Both children must end normally with status 0 before the stored values are checked.
        ASSERT_EQ(waitpid(pid, &st, 0), pid);
        ASSERT_TRUE(WIFEXITED(st));
        ASSERT_EQ(WEXITSTATUS(st), 0);
    }
    // Each year must hold both halves; a lost update would leave '?' in one of them.
    for (int j = 0; j < kJahre; ++j)
        EXPECT_EQ(lies_rueckgabestatus(1, "001", QString::number(2000 + j)), "000000111111") << 2000 + j;
}

} // namespace

namespace {

// With a folder in place of the status file, reading falls back to twelve '?'. Writing reports
// exactly one error and leaves the folder in place.
TEST_F(StatusTest, UnreadableStatusFileIsReportedAndNotReplaced)
{
    // A folder in place of the file cannot be read as one.
    QDir().mkpath(ordner + "elsterlink_r.ini");
    EXPECT_EQ(lies_rueckgabestatus(1, "001", "2013"), "????????????");
    schreibe_rueckgabestatus(1, "001", "2013", u'0', "01");
    ASSERT_EQ(rec.events.size(), 1);
    EXPECT_TRUE(rec.events[0].contains("kann nicht gelesen werden"));
    EXPECT_TRUE(QFileInfo(ordner + "elsterlink_r.ini").isDir());
}

} // namespace
