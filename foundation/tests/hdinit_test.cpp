/*
 * Tests how the installation's configuration is read. konf.dat lines go into konf[] and are mapped
 * to local folders, FLAG.DAT and flaguser.dat columns go into global switches, and the mw file
 * gives the tax rate and conversion factor. Installation sets up a fixture folder and records UI
 * messages in ui().events; most tests require that list to be empty or to hold exactly one
 * message. Each case runs lies_konfig before lies_flags, because the option files lie in the
 * konf[1] folder. Fatal errors show one message and then throw ProgrammEnde.
 */
#include "foundation/hdinit.h"

#include "installation.h"
#include "platform/text/real48.h"

#include <QProcess>

using namespace foundation;

namespace {

// Columns are 1-based as in the flag files, so column 34 is line[33]. Every other column is a
// blank.
QByteArray flagLine(std::initializer_list<std::pair<int, char>> cols, int length = 80)
{
    QByteArray line(length, ' ');
    for (auto [col, ch] : cols)
        line[col - 1] = ch;
    return line;
}

// Each value becomes a 6-byte Real48, so mw({19.0, 2.0}) is 12 bytes: the rate first, then the
// factor.
QByteArray mw(std::initializer_list<double> values)
{
    QByteArray out;
    for (double v : values) {
        const auto b = platform::text::doubleToReal48(v);
        out.append(reinterpret_cast<const char *>(b.data()), 6);
    }
    return out;
}

} // namespace

TEST(Konfiguration, FixtureGivesDirectoriesOptionsAndCurrency)
{
    Installation inst;
    EXPECT_TRUE(lies_konfig());
    // konfig_pfad is the installation folder in the local 8-bit encoding, with a trailing slash.
    EXPECT_EQ(konfig_pfad, QFile::encodeName(inst.path()) + '/');
    EXPECT_EQ(konf[1], "C:\\ZORVI\\");
    EXPECT_EQ(konf[9], "C:\\ZORVI\\NETZUSER\\");
    EXPECT_EQ(konf[12], "D:\\MANDANT\\7\\"); // "@" line
    EXPECT_EQ(konf[13], "C:\\ZORVI\\ELSTER\\");
    EXPECT_EQ(konfPfad(1), inst.path() + "/Zorvi/");
    EXPECT_EQ(konfPfad(9), inst.path() + "/Zorvi/NetzUser/");
    EXPECT_EQ(konfPfad(12), inst.path() + "/MANDANT/7/");

    const QByteArray user = lies_flaguser();
    EXPECT_EQ(user.size(), 40);
    EXPECT_TRUE(fu_spalte1);
    EXPECT_FALSE(fu_spalte2);
    EXPECT_TRUE(fu_spalte3);
    EXPECT_TRUE(fu_spalte11);
    EXPECT_EQ(fu_modus, '2');
    EXPECT_TRUE(fu_spalte21);
    EXPECT_EQ(windowsversion, 10);

    const QByteArray line1 = lies_flags();
    EXPECT_EQ(line1.size(), 80);
    EXPECT_TRUE(f_spalte13);
    EXPECT_EQ(f_stufe18, 3);
    EXPECT_TRUE(f_spalte29);
    EXPECT_TRUE(flag_dosdruck);
    EXPECT_TRUE(f_dbneu);
    EXPECT_EQ(materialdatei, "MATERNEU");
    EXPECT_EQ(leistungsdatei, "LEISTNEU");
    EXPECT_TRUE(f_ntcache);
    EXPECT_TRUE(f_spalte63);
    EXPECT_TRUE(f_spalte77);
    EXPECT_EQ(f_zeichen78, 'X');
    EXPECT_TRUE(f_zusatz);
    EXPECT_TRUE(f_kp);
    EXPECT_TRUE(f_sp);
    EXPECT_EQ(flag_code3, "ABC");
    EXPECT_EQ(flag_code4, "1234");
    EXPECT_EQ(weh, "\x99S");
    EXPECT_EQ(weh3, "\x99S ");
    EXPECT_EQ(weh4, "\x99S  ");
    EXPECT_EQ(wehFremd, "EU");
    EXPECT_DOUBLE_EQ(mehrwert, 16.0);
    EXPECT_NEAR(eurofaktor, 1.95583, 1e-9);
    EXPECT_TRUE(inst.ui().events.isEmpty()) << inst.ui().events.join('\n').toStdString();
}

TEST(Konfiguration, EmptyLine12CopiesTheSystemDirectory)
{
    Installation inst;
    inst.write("konf.dat", "C:\\A\\\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n\r\n13\r\n");
    EXPECT_FALSE(lies_konfig());
    EXPECT_EQ(konf[12], "C:\\A\\");
    EXPECT_EQ(konf[11], "11");
    // LF only and fewer lines than 13.
    inst.write("konf.dat", "C:\\B\\\nx\n");
    EXPECT_FALSE(lies_konfig());
    EXPECT_EQ(konf[1], "C:\\B\\");
    EXPECT_EQ(konf[2], "x");
    EXPECT_EQ(konf[12], "C:\\B\\");
    EXPECT_TRUE(konf[13].isEmpty());
}

TEST(Konfiguration, MissingKonfDatIsFatalAndNamesTheFile)
{
    Installation inst;
    inst.remove("konf.dat");
    try {
        lies_konfig();
        // Reaching this line means lies_konfig returned instead of ending the program.
        FAIL() << "kein Programmende";
    } catch (const ProgrammEnde &e) {
        EXPECT_NE(e.code, 0);
    }
    ASSERT_EQ(inst.ui().events.size(), 1);
    EXPECT_EQ(inst.ui().events[0],
              "message|Datei-Fehler ...|Fehler: 2\nDatei wurde nicht gefunden\nBei KONF.DAT");
}

TEST(Konfiguration, ProgramFilesFolderFallsBackOneLevelHigher)
{
    Installation inst;
    konfig_pfad = "C:\\Program Files (X86)\\Zorvi\\";
    // The program-files segment is removed whatever its case, with or without " (X86)", which
    // leaves the path one level higher.
    EXPECT_EQ(entferne_programmpfad(), "C:\\Zorvi\\");
    konfig_pfad = "/opt/PROGRAM FILES/zorvi/";
    EXPECT_EQ(entferne_programmpfad(), "/opt/zorvi/");

    // The installation option points below "program files (x86)" where no
    // konf.dat lies; the one a level higher is read.
    ASSERT_TRUE(QDir(inst.path()).mkpath("program files (x86)/zorvi"));
    platform::sys::setInstallationDir(inst.path() + "/program files (x86)/zorvi");
    ASSERT_TRUE(QDir(inst.path()).mkpath("zorvi"));
    ASSERT_TRUE(QFile::copy(inst.file("konf.dat"), inst.file("zorvi/konf.dat")));
    EXPECT_TRUE(lies_konfig());
    EXPECT_EQ(konfig_pfad, QFile::encodeName(inst.path()) + "/zorvi/");
}

TEST(Konfiguration, CurrencyColumns)
{
    struct Case {
        std::initializer_list<std::pair<int, char>> cols;
        QByteArray weh, weh3, weh4, wehFremd, weh3Fremd, weh4Fremd;
    } cases[] = {
        {{{34, '1'}}, "\x99S", "\x99S ", "\x99S  ", "EU", "EUR", "EURO"},
        {{{34, '9'}}, "P ", "GBP", "GBP ", "EU", "EUR", "EURO"},
        {{{34, '8'}}, "SK", "SEK", "SEK ", "EU", "EUR", "EURO"},
        {{{34, 'A'}}, "RL", "RON", "RON ", "EU", "EUR", "EURO"},
        {{{34, '5'}}, " L", " L ", " L  ", "EU", "EUR", "EURO"},
        {{{34, 'Z'}}, "DM", "DM ", "DM  ", "EU", "EUR", "EURO"}, // unchanged start value
        {{{34, '0'}, {54, '1'}}, "EU", "EUR", "EURO", "DM", "DM ", "DM  "},
    };
    // Each case uses a fresh installation and writes its own FLAG.DAT and mw after lies_konfig.
    // 'Z' is no known code, so the start value DM stays. Column 34 '0' together with column 54 '1'
    // swaps the home and foreign currencies.
    for (const Case &c : cases) {
        Installation inst;
        ASSERT_TRUE(lies_konfig());
        inst.write("Zorvi/FLAG.DAT", flagLine(c.cols) + "\r\n");
        inst.write("Zorvi/mw", mw({19.0, 1.95583}));
        lies_flags();
        EXPECT_EQ(weh, c.weh);
        EXPECT_EQ(weh3, c.weh3);
        EXPECT_EQ(weh4, c.weh4);
        EXPECT_EQ(wehFremd, c.wehFremd);
        EXPECT_EQ(weh3Fremd, c.weh3Fremd);
        EXPECT_EQ(weh4Fremd, c.weh4Fremd);
        EXPECT_TRUE(inst.ui().events.isEmpty()) << inst.ui().events.join('\n').toStdString();
    }
}

TEST(Konfiguration, EuroBaseCurrencyRenamesDataFilesAndChecksTheFactor)
{
    Installation inst;
    ASSERT_TRUE(lies_konfig());
    inst.write("Zorvi/FLAG.DAT", flagLine({{34, '0'}, {54, '1'}}) + "\r\n");
    inst.write("Zorvi/mw", mw({19.0, 2.0}));
    lies_flags();
    // A euro base currency renames the data file extensions and the derived file names.
    EXPECT_TRUE(f_basiswaehrung_euro);
    EXPECT_EQ(ext_dat, "EAT");
    EXPECT_EQ(ext_ix, "EIX");
    EXPECT_EQ(ext_dia, "EIA");
    EXPECT_EQ(ext_sav, "EAV");
    EXPECT_EQ(lohndatei, "lohn.eat");
    EXPECT_EQ(rabuch2datei, "rabuch.eus");
    // 2.0 is not the required 1.95583, so a Hinweis message is shown with the value formatted by
    // the system locale to five decimals.
    EXPECT_NEAR(eurofaktor, 2.0, 1e-9); // the program goes on with the factor read
    ASSERT_EQ(inst.ui().events.size(), 1);
    EXPECT_EQ(inst.ui().events[0], QStringLiteral("message|Hinweis|Umrechnungsfaktor DM - EURO nicht korrekt.\n"
                                                  "gefordert  : 1,95583\neingegeben : ")
                                       + QLocale::system().toString(2.0, 'f', 5));
}

TEST(Konfiguration, DmForcesTheFactorWhateverMwHolds)
{
    Installation inst;
    ASSERT_TRUE(lies_konfig());
    inst.write("Zorvi/FLAG.DAT", flagLine({{34, '0'}}) + "\r\n");
    inst.write("Zorvi/mw", mw({7.0, 3.0}));
    lies_flags();
    EXPECT_DOUBLE_EQ(mehrwert, 7.0);
    // With column 34 '0' the factor is forced to 1.95583 whatever mw holds, while the rate 7.0 is
    // still taken from mw.
    EXPECT_DOUBLE_EQ(eurofaktor, 1.95583);
    // One record only: the factor keeps its value.
    inst.write("Zorvi/mw", mw({16.0}));
    // The factor is set before reading so the test can see that an mw with only one record leaves
    // it untouched.
    eurofaktor = 1.5;
    inst.write("Zorvi/FLAG.DAT", flagLine({{34, '1'}}) + "\r\n");
    lies_flags();
    EXPECT_DOUBLE_EQ(mehrwert, 16.0);
    EXPECT_DOUBLE_EQ(eurofaktor, 1.5);
    EXPECT_TRUE(inst.ui().events.isEmpty());
}

TEST(Konfiguration, ShortOrDamagedMwIsFatalWithAClearMessage)
{
    // An empty file or 3 bytes, less than one 6-byte record, gives read error 100. A rate of 250
    // or a negative factor is read but reported as damage.
    struct Case { QByteArray bytes; QString text; } cases[] = {
        {QByteArray(), "Fehler: 100\nFehler beim Lesen der Datei\nBei C:\\ZORVI\\MW"},
        {QByteArray("\x85\x00\x00", 3), "Fehler: 100\nFehler beim Lesen der Datei\nBei C:\\ZORVI\\MW"},
        {mw({250.0}), QString::fromUtf8("Die Datei C:\\ZORVI\\MW ist beschädigt:\nDer Mehrwertsteuersatz 250 ist ungültig.")},
        {mw({19.0, -1.0}), QString::fromUtf8("Die Datei C:\\ZORVI\\MW ist beschädigt:\nDer Umrechnungsfaktor -1 ist ungültig.")},
    };
    for (const Case &c : cases) {
        Installation inst;
        ASSERT_TRUE(lies_konfig());
        inst.write("Zorvi/FLAG.DAT", flagLine({{34, '1'}}) + "\r\n");
        inst.write("Zorvi/mw", c.bytes);
        EXPECT_THROW(lies_flags(), ProgrammEnde);
        ASSERT_EQ(inst.ui().events.size(), 1);
        EXPECT_EQ(inst.ui().events[0], "message|Datei-Fehler ...|" + c.text);
    }
}

TEST(Konfiguration, MissingFlagDatOrMwIsFatal)
{
    for (const char *missing : {"Zorvi/FLAG.DAT", "Zorvi/mw"}) {
        Installation inst;
        ASSERT_TRUE(lies_konfig());
        inst.remove(missing);
        EXPECT_THROW(lies_flags(), ProgrammEnde);
        ASSERT_EQ(inst.ui().events.size(), 1);
        // Either missing file gives error 2 and a message naming the file under C:\ZORVI\.
        EXPECT_TRUE(inst.ui().events[0].startsWith("message|Datei-Fehler ...|Fehler: 2\nDatei wurde nicht gefunden\nBei C:\\ZORVI\\"))
            << inst.ui().events[0].toStdString();
    }
}

TEST(Konfiguration, ShortAndMissingOptionFiles)
{
    Installation inst;
    ASSERT_TRUE(lies_konfig());

    // A flag.dat line 1 of exactly 77 characters leaves column 78 at "0";
    // missing lines leave switches and codes off.
    inst.write("Zorvi/FLAG.DAT", flagLine({{77, '1'}}, 77) + "\r\n");
    lies_flags();
    EXPECT_EQ(f_zeichen78, '0');
    EXPECT_TRUE(f_spalte77);
    EXPECT_FALSE(f_kp);
    EXPECT_TRUE(flag_code3.isEmpty());
    EXPECT_TRUE(flag_code4.isEmpty());
    EXPECT_FALSE(flag_dosdruck); // column 40 beyond the line is not set

    // A short line: columns past its end are off.
    inst.write("Zorvi/FLAG.DAT", "1111111111111\r\n");
    lies_flags();
    EXPECT_TRUE(f_spalte13);
    EXPECT_FALSE(f_spalte20);

    // flaguser.dat missing: everything off, not an error.
    fu_spalte1 = true;
    fu_modus = '3';
    inst.remove("Zorvi/NetzUser/FlagUser.dat");
    // A missing flaguser.dat reads as 40 blanks and turns off the switches set just before it. The
    // mode goes back to '0', and windowsversion stays 10.
    EXPECT_EQ(lies_flaguser(), QByteArray(40, ' '));
    EXPECT_FALSE(fu_spalte1);
    EXPECT_EQ(fu_modus, '0');
    EXPECT_EQ(windowsversion, 10);

    // A short flaguser.dat is padded; column 7 and 17 change nothing; an
    // invalid mode gives "0".
    inst.write("Zorvi/NetzUser/flaguser.dat", "000000100000000010009");
    EXPECT_EQ(lies_flaguser(), QByteArray("000000100000000010009").leftJustified(40, ' '));
    EXPECT_FALSE(fu_spalte1);
    EXPECT_FALSE(fu_spalte8);
    EXPECT_EQ(fu_modus, '0');
    EXPECT_TRUE(inst.ui().events.isEmpty()) << inst.ui().events.join('\n').toStdString();
}

TEST(Konfiguration, SampleInstallationReadsWithoutAMessage)
{
    Installation inst(false);
    QProcess script;
    // The script builds a complete sample installation in inst.path(). This test fails, rather
    // than skips, when the script cannot run.
    script.start("bash", {QStringLiteral(TEST_DATA_DIR "/../../../scripts/sample"), inst.path()});
    ASSERT_TRUE(script.waitForFinished(30000));
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();

    EXPECT_TRUE(lies_konfig());
    EXPECT_EQ(konf[12], "C:\\ZORVI\\MANDANT\\");
    lies_flaguser();
    lies_flags();
    EXPECT_EQ(weh, "EU");
    EXPECT_EQ(wehFremd, "DM");
    EXPECT_TRUE(f_basiswaehrung_euro);
    EXPECT_FALSE(flag_dosdruck);
    EXPECT_EQ(flag_code3, "ABC");
    EXPECT_DOUBLE_EQ(mehrwert, 19.0);
    EXPECT_NEAR(eurofaktor, 1.95583, 1e-9);
    EXPECT_TRUE(QDir(konfPfad(9)).exists());
    EXPECT_TRUE(inst.ui().events.isEmpty()) << inst.ui().events.join('\n').toStdString();
}
