// The main window's "&Info" report through the Qt output installation: the
// device dialog, the engine, the screen file (AUTOTEST: "DRUCK.TMP") and the
// wide title lines on a DOS printer.

#include "foundation/ui/ausgabe_qt.h"
#include "foundation/ui/ausgabewahl_liste.h"

#include "foundation/ausgabe.h"
#include "foundation/ui.h"
#include "foundation/ui/fzorvi.h"
#include "foundation/ui/tests/qt_test_support.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace foundation;
using testsupport::whenModal;

// The Qt application environment is registered before any test runs, as in the other test files.
static ::testing::Environment *const kQtEnv = ::testing::AddGlobalTestEnvironment(new testsupport::QtAppEnvironment);

namespace {

// Records the paths it is asked to show instead of displaying them, so tests can check what
// reached the browser.
class BrowserAttrappe : public TextAnzeige {
public:
    QStringList gezeigt;
    void zeigeDatei(const QString &pfad) override { gezeigt << pfad; }
};

class InfoTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // `rec` is declared before `scoped`, so ScopedUi is constructed after the RecordingUi it
    // refers to and destroyed before it.
    RecordingUi rec;
    ScopedUi scoped{rec};
    BrowserAttrappe browser;
    std::unique_ptr<Ausgabe3> a;

    QString temp() const { return dir.path() + "/TEMP/"; }
    QString port() const { return dir.filePath("lpt4.prn"); }

    void SetUp() override
    {
        // AUTOTEST is set before the engine is built, so the fixed screen file name applies from
        // the start.
        qputenv("AUTOTEST", "1");
        QDir(dir.path()).mkpath("TEMP");
        AusgabeUmgebung u;
        u.konf7 = temp();
        u.konf9 = dir.path() + "/";
        u.stationsnummer = 7; // the test mode wins over the station's file name
        a = std::make_unique<Ausgabe3>(u);
        DruckerSatz &p = a->drucker[4];
        p.setzeName("Nadeldrucker");
        // The printer port is a file in the temporary directory, so printed output can be read
        // back.
        p.setzeAnschluss(port().toLatin1());
        p.setzeSeite(72, 0, 0, 0);
        // The wide on and off control texts are readable markers, which lets the DOS-printer test
        // locate them in the output.
        p.setzeSteuertext(DruckerSatz::off_breit_ein, "<B>");
        p.setzeSteuertext(DruckerSatz::off_breit_aus, "</B>");
        // Form 1 is placed on printer 4, the printer the DOS-printer test expects to write.
        a->formular[1].setzeDruckerNr(4);
        // No abort window appears during these jobs.
        a->setze_abbruchfenster(false);
        QtAusgabeGeraete g;
        g.browser = &browser;
        // Installs the Qt dialogs and, as the first test checks, only the browser among the
        // devices. The Windows printer and the preview stay null.
        installiere_qt_ausgabe(*a, g);
    }

    void TearDown() override
    {
        // Clears the global system-info output so that later tests do not see this engine.
        TFZorvi::setSysteminfoAusgabe({});
        qunsetenv("AUTOTEST");
    }

    // Triggers "&Info" of a main window; `wahl` acts on the device dialog.
    void info(std::function<void(TDWAHLLIS *)> wahl)
    {
        TFZorvi f;
        f.setPositionsverzeichnis(dir.path());
        bool gesehen = false;
        whenModal([&](QWidget *w) {
            auto *d = qobject_cast<TDWAHLLIS *>(w);
            // An ASSERT inside the lambda only leaves the lambda, so `gesehen` confirms that the
            // device dialog actually appeared.
            ASSERT_NE(d, nullptr);
            gesehen = true;
            wahl(d);
        });
        f.aktionInfo()->trigger();
        EXPECT_TRUE(gesehen);
    }
};

QByteArray lies(const QString &pfad)
{
    QFile f(pfad);
    // Returns an empty array when the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(InfoTest, InstallerSetsTheDialogsAndOnlyTheGivenDevices)
{
    EXPECT_NE(dynamic_cast<QtAusgabeDialoge *>(a->umgebung().dialoge), nullptr);
    EXPECT_EQ(a->umgebung().browser, &browser);
    EXPECT_EQ(a->umgebung().windows, nullptr);
    EXPECT_EQ(a->umgebung().vorschau, nullptr);
}

TEST_F(InfoTest, ReportGoesToTheScreenFileAndTheBrowser)
{
    info([](TDWAHLLIS *d) {
        // The screen option is preselected, and Button1 confirms it.
        EXPECT_TRUE(d->RadioButton3->isChecked());
        d->Button1->click();
    });
    const QString datei = temp() + "DRUCK.TMP";
    ASSERT_TRUE(QFile::exists(datei)); // kept under AUTOTEST
    const QByteArray daten = lies(datei);
    // The report uses CRLF line endings.
    EXPECT_TRUE(daten.startsWith("ZORVIMATIK Handwerkersystem\r\n\r\nSysteminformation\r\n"));
    EXPECT_TRUE(daten.contains("Systemkonfiguration:\r\n====================\r\n"));
    EXPECT_TRUE(daten.contains("Tagesdatum   : "));
    EXPECT_EQ(browser.gezeigt, QStringList{datei});
}

TEST_F(InfoTest, OnADosPrinterTheTitleLinesAreWide)
{
    a->dosdruck = true;
    info([](TDWAHLLIS *d) {
        // Choosing the printer option sends the report to port 4 instead of the screen file.
        d->RadioButton2->click();
        d->Button1->click();
    });
    const QByteArray daten = lies(port());
    const qsizetype ein = daten.indexOf("<B>");
    const qsizetype titel = daten.indexOf("ZORVIMATIK Handwerkersystem");
    const qsizetype zweiter = daten.indexOf("Systeminformation");
    const qsizetype aus = daten.indexOf("</B>");
    const qsizetype konfig = daten.indexOf("Systemkonfiguration:");
    ASSERT_GE(ein, 0);
    EXPECT_LT(ein, titel);
    EXPECT_LT(titel, zweiter);
    EXPECT_LT(zweiter, aus);
    EXPECT_LT(aus, konfig);
    // Exactly one on/off pair shows that only the two title lines are printed wide.
    EXPECT_EQ(daten.count("<B>"), 1);
    EXPECT_EQ(daten.count("</B>"), 1);
    // Printer output never reaches the browser.
    EXPECT_TRUE(browser.gezeigt.isEmpty());
}

TEST_F(InfoTest, CancelledDeviceChoicePrintsNothing)
{
    // Button2 cancels the device dialog, so no file is written and nothing is shown.
    info([](TDWAHLLIS *d) { d->Button2->click(); });
    EXPECT_FALSE(QFile::exists(temp() + "DRUCK.TMP"));
    EXPECT_FALSE(QFile::exists(port()));
    EXPECT_TRUE(browser.gezeigt.isEmpty());
}

} // namespace
