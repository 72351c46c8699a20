/*
 * Tests the general helpers: the file-error message text and how it is shown through the test
 * installation's recording Ui, iocheck and isamtest ending the program, finding and splitting file
 * names, running programs without a shell, free disk space and replacing the currency word.
 * Several tests set globals such as name and weh3 before the call under test, so the order of
 * steps inside a test matters. iocheck and isamtest throw ProgrammEnde while an Installation
 * exists and end the process once the handler is cleared.
 */
#include "foundation/allgemei.h"

#include "installation.h"

using namespace foundation;

TEST(Dateifehler, MessageHasCodeTextAndUpperCaseFileName)
{
    // Blanks around the name are dropped and it is upper-cased; codes without their own text, such
    // as 32 and 256, get "Der Fehler ist nicht lokalisierbar".
    struct Case { int code; QByteArray datei; QString text; } cases[] = {
        {2, "  c:\\zorvi\\konf.dat ", "Fehler: 2\nDatei wurde nicht gefunden\nBei C:\\ZORVI\\KONF.DAT"},
        {32, "x.dat", "Fehler: 32\nDer Fehler ist nicht lokalisierbar\nBei X.DAT"},
        {4, "a", QString::fromUtf8("Fehler: 4\nEs sind zuviele Dateien geöffnet\nBei A")},
        {150, "a", QString::fromUtf8("Fehler: 150\nDiskette ist schreibgeschützt\nBei A")},
        {256, "a", "Fehler: 256\nDer Fehler ist nicht lokalisierbar\nBei A"},
        // DOS umlauts of the file name are upper-cased and shown as ANSI.
        {5, "m\x81ller.dat", QString::fromUtf8("Fehler: 5\nEs wurde der Zugriff verweigert\nBei MÜLLER.DAT")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dateifehler_meldung(c.code, c.datei), c.text) << c.code;

    // The message is a short string: cut at 255 characters.
    EXPECT_EQ(dateifehler_meldung(2, QByteArray(300, 'a')).size(), 255);
}

TEST(Dateifehler, BoxIsTitledAndCodeZeroShowsNothing)
{
    Installation inst(false);
    // Code 0 means no error: no message and no recorded event.
    zeige_dateifehler(0, "x");
    EXPECT_TRUE(inst.ui().events.isEmpty());
    zeige_dateifehler(3, "c:\\fehlt\\x");
    ASSERT_EQ(inst.ui().events.size(), 1);
    EXPECT_EQ(inst.ui().events[0], "message|Datei-Fehler ...|Fehler: 3\nPfad wurde nicht gefunden\nBei C:\\FEHLT\\X");
    // Showing the message pumps the Ui exactly once.
    EXPECT_EQ(inst.ui().pumps, 1);
}

TEST(Dateifehler, IocheckReportsAndEndsOnlyAfterAFailure)
{
    Installation inst(false);
    EXPECT_FALSE(iocheck());
    EXPECT_TRUE(inst.ui().events.isEmpty());

    // The global name, not the path that failed, is what the message shows; the failed read of the
    // missing file records the error that iocheck then takes.
    name = "C:\\ZORVI\\fehlt.dat";
    QByteArray data;
    platform::fs::readWhole(inst.file("fehlt.dat"), data);
    try {
        iocheck();
        FAIL() << "kein Programmende";
    } catch (const ProgrammEnde &e) {
        EXPECT_EQ(e.code, kDateifehlerExitCode);
        EXPECT_NE(e.code, 0);
    }
    ASSERT_EQ(inst.ui().events.size(), 1);
    EXPECT_EQ(inst.ui().events[0], "message|Datei-Fehler ...|Fehler: 2\nDatei wurde nicht gefunden\nBei C:\\ZORVI\\FEHLT.DAT");
    // The error was taken: a second check finds nothing.
    EXPECT_FALSE(iocheck());

    // Without a name the failed path is named; codes without a text are reported too.
    name.clear();
    // setLastError stores an error without a real read; with name empty the failed path "/x/y.dat"
    // is named, upper-cased.
    platform::fs::setLastError({256, "/x/y.dat"});
    EXPECT_THROW(iocheck(), ProgrammEnde);
    EXPECT_EQ(inst.ui().events.last(), "message|Datei-Fehler ...|Fehler: 256\nDer Fehler ist nicht lokalisierbar\nBei /X/Y.DAT");
}

TEST(DateifehlerDeathTest, IocheckEndsTheProcessWithNonZeroExit)
{
    // The threadsafe style runs each death-test statement in a fresh run of the test binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setze_programmende({});
            name = "konf.dat";
            QByteArray data;
            platform::fs::readWhole("/nicht/da/konf.dat", data);
            iocheck();
            std::exit(0); // not reached
        },
        testing::ExitedWithCode(kDateifehlerExitCode), "Pfad wurde nicht gefunden");
    EXPECT_EXIT(
        {
            setze_programmende({});
            platform::fs::setLastError({32, "a.dat"});
            iocheck();
            std::exit(0);
        },
        testing::ExitedWithCode(kDateifehlerExitCode), "Der Fehler ist nicht lokalisierbar");
}

TEST(Dateifehler, IsamtestReportsTheStoredStoreError)
{
    Installation inst(false);
    EXPECT_FALSE(isamtest());
    // The stored store error is reported once and then cleared, so the next isamtest is false
    // again.
    setze_isamfehler(5, "c:\\zorvi\\vertrag.dat");
    EXPECT_THROW(isamtest(), ProgrammEnde);
    ASSERT_EQ(inst.ui().events.size(), 1);
    EXPECT_EQ(inst.ui().events[0], "message|Datei-Fehler ...|Fehler: 5\nEs wurde der Zugriff verweigert\nBei C:\\ZORVI\\VERTRAG.DAT");
    EXPECT_FALSE(isamtest());
}

TEST(Dateien, ExistFindsInstallationFilesWhateverTheirCase)
{
    Installation inst;
    // Any case of the path matches; a relative name is taken inside the installation, and a
    // directory or an empty name is not a file.
    EXPECT_TRUE(exist("C:\\ZORVI\\flag.dat"));
    EXPECT_TRUE(DateiDa("c:\\zorvi\\netzuser\\FLAGUSER.DAT"));
    EXPECT_TRUE(exist("konf.dat")); // relative to the installation
    EXPECT_FALSE(exist("C:\\ZORVI\\"));
    EXPECT_FALSE(exist("C:\\ZORVI\\fehlt.dat"));
    EXPECT_FALSE(exist(""));
}

TEST(Dateien, FSplitTable)
{
    // The directory keeps its final separator or drive colon, the extension starts at the last dot
    // of the last part (a dot in "A.B\" does not count), and "name." keeps the lone dot as its
    // extension.
    struct Case { QByteArray path, dir, name, ext; } cases[] = {
        {"C:\\ZORVI\\DATEN\\konf.dat", "C:\\ZORVI\\DATEN\\", "konf", ".dat"},
        {"C:\\ZORVI\\mw", "C:\\ZORVI\\", "mw", ""},
        {"C:konf.dat", "C:", "konf", ".dat"},
        {"/srv/zorvi/a.b.rtf", "/srv/zorvi/", "a.b", ".rtf"},
        {"C:\\A.B\\datei", "C:\\A.B\\", "datei", ""},
        {"name.", "", "name", "."},
        {"", "", "", ""},
    };
    for (const Case &c : cases) {
        // Outputs start as "x" to show that each one is overwritten, even with an empty result.
        QByteArray dir = "x", nam = "x", ext = "x";
        FSplit(c.path, dir, nam, ext);
        EXPECT_EQ(dir, c.dir) << c.path.constData();
        EXPECT_EQ(nam, c.name) << c.path.constData();
        EXPECT_EQ(ext, c.ext) << c.path.constData();
    }
}

TEST(System, WindowsVersionIsZeroHere)
{
    QByteArray csd = "Service Pack 3";
    // Here the version is 0 and the service-pack text is cleared.
    EXPECT_EQ(GetWindowsVersion(csd), 0);
    EXPECT_TRUE(csd.isEmpty());
}

TEST(System, WinExecAndWaitRunsWithoutShellAndWaits)
{
    Installation inst(false);
    EXPECT_EQ(WinExecAndWait("true"), 0);
    // The directory and ".exe" are dropped, leaving "false", whose exit code 1 is returned.
    EXPECT_EQ(WinExecAndWait("C:\\WINDOWS\\false.exe", false, 1), 1); // reduced to "false" from the path
    EXPECT_EQ(WinExecAndWait("sh -c \"exit 3\""), 3);
    // No shell: the separator is an argument of "true", the file is not written.
    EXPECT_EQ(WinExecAndWait(("true ; touch " + inst.file("x")).toLocal8Bit()), 0);
    EXPECT_FALSE(QFile::exists(inst.file("x")));
    // An unknown program or an empty command gives -1.
    EXPECT_EQ(WinExecAndWait("gibt-es-nicht-regdoc"), -1);
    EXPECT_EQ(WinExecAndWait(""), -1);

    // A program in the installation folder is found first.
    inst.write("regdoc", "#!/bin/sh\nexit 7\n");
    // The script needs owner-execute permission to run.
    QFile(inst.file("regdoc")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // "REGDOC.EXE" finds the installation's "regdoc" despite the case and the extension, before
    // any program on the search path.
    EXPECT_EQ(WinExecAndWait("REGDOC.EXE dokument.rtf"), 7);
}

TEST(System, DiskFreeOfInstallationDrive)
{
    Installation inst(false);
    EXPECT_GT(DiskFree32(0), 0.0);
    EXPECT_GT(DiskFree32(3), 0.0); // C: is the installation folder
    // Drive 30 is out of range and gives -1.
    EXPECT_EQ(DiskFree32(30), -1.0);
}

TEST(Waehrung, Weh3AnpassungReplacesTheWordDm)
{
    // Only the standalone word "DM" is replaced: "DMark" stays, while in "DM-Betrag" the hyphen
    // ends the word.
    EXPECT_EQ(weh3_anpassung("auf 0,10 DM ab DM", "EUR"), "auf 0,10 EUR ab EUR");
    EXPECT_EQ(weh3_anpassung("DMark DM-Betrag", "EUR"), "DMark EUR-Betrag");
    Installation inst(false);
    // Without a second argument the replacement is weh3, read as DOS bytes with its trailing blank
    // dropped, so "\x99S " becomes "ÖS".
    weh3 = "\x99S ";
    EXPECT_EQ(weh3_anpassung("Preis in DM"), QString::fromUtf8("Preis in ÖS"));
}
