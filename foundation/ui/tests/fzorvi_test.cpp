/*
 * Tests TFZorvi, a main window class, through Fenster, which adds a Datei menu of four actions and
 * records each command number passed to Kommando. Triggering an action runs Kommando with the
 * action's number, leaves that number in DialogHelpId and marks the window busy. While it is busy,
 * a second command and closing are refused, and an exception from a command becomes a message. The
 * position file and the logo file both live in the fixture's temporary folder, so each test starts
 * from an empty folder. Messages go to the fixture's RecordingUi as text.
 */
#include "foundation/ui/fzorvi.h"

#include "foundation/allgemei_globals.h"
#include "foundation/fnix_globals.h"
#include "foundation/hilfe.h"
#include "foundation/ui.h"
#include "foundation/ui/logo.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <stdexcept>

using namespace foundation;

namespace {

QApplication &app()
{
    // argc and argv are static because QApplication keeps references to them for as long as it
    // exists.
    static int argc = 1;
    static char name[] = "QX";
    static char *argv[] = {name, nullptr};
    // Never destroyed: Qt's input devices must not outlive it at exit.
    static QApplication *a = new QApplication(argc, argv);
    return *a;
}

// A main window as a program derives it: records its commands and lets a
// test act while one runs.
class Fenster : public TFZorvi {
public:
    QList<int> befehle;
    int setups = 0;
    std::function<void(int)> waehrend;

    QAction *laden = nullptr;
    QAction *drucken = nullptr;
    QAction *fehler = nullptr;
    QAction *ohneNummer = nullptr;
    int eigeneKlicks = 0;

    explicit Fenster(const QString &ordner)
    {
        setPositionsverzeichnis(ordner);
        setLogodatei(QDir(ordner).filePath("zorvi64.zlg"));
        QMenu *datei = menuBar()->addMenu("&Datei");
        // Number 4711 has no handler of its own, 4712 and the entry without a number count their
        // clicks, and 4713 throws in Kommando.
        laden = menuepunkt(datei, "&Laden", 4711);
        drucken = menuepunkt(datei, "&Drucken", 4712, [this] { ++eigeneKlicks; });
        fehler = menuepunkt(datei, "&Fehler", 4713);
        ohneNummer = menuepunkt(datei, "&Über", 0, [this] { ++eigeneKlicks; });
    }
    void Setup() override { ++setups; }
    void Kommando(int nr) override
    {
        befehle << nr;
        // Thrown before waehrend is called, so a test hook never runs for this command.
        if (nr == 4713)
            throw std::runtime_error("Datei KUNDEN.DAT fehlt");
        if (waehrend)
            waehrend(nr);
    }
};

class FZorviTest : public ::testing::Test {
protected:
    // Deleted together with the fixture, and with it the position file and the logo file.
    QTemporaryDir ordner;
    RecordingUi rec;
    ScopedUi scoped{rec};

    void SetUp() override
    {
        app();
        // Reset because each command leaves its number in this global.
        DialogHelpId = 0;
    }
    // "FP" + the running program's name + ".ini".
    QString positionsdatei() const
    {
        return ordner.filePath("FP" + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".ini");
    }
};

// Encodes a single-colour image as JPEG bytes for building logo files.
QByteArray jpeg(QSize groesse, QColor farbe)
{
    QImage bild(groesse, QImage::Format_RGB32);
    bild.fill(farbe);
    QByteArray daten;
    QBuffer puffer(&daten);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "JPG");
    return daten;
}

} // namespace

TEST_F(FZorviTest, FirstShowInitialisesOnceAndBecomesTheMainWindow)
{
    Fenster f(ordner.path());
    f.show();
    // show() is called twice, and Setup must still run only once.
    f.show();
    EXPECT_TRUE(f.initialisiert());
    EXPECT_EQ(f.setups, 1);
    EXPECT_EQ(TFZorvi::hauptform(), &f);
    // The first show places the window at the origin.
    EXPECT_EQ(f.pos(), QPoint(0, 0));
    EXPECT_TRUE(f.size() == QSize(640, 480) || f.size().width() == 800);
}

TEST_F(FZorviTest, MenuActionsDispatchTheirNumberAndOwnHandlersRunAfter)
{
    Fenster f(ordner.path());
    f.show();
    int befehleBeimKlick = -1;
    // Checks from inside the command that the window counts as busy.
    f.waehrend = [&](int) { EXPECT_TRUE(f.beschaeftigt()); };
    f.laden->trigger();
    f.drucken->trigger();
    EXPECT_EQ(f.befehle, (QList<int>{4711, 4712}));
    EXPECT_EQ(f.eigeneKlicks, 1);
    EXPECT_EQ(DialogHelpId, 4712); // kept after the command
    EXPECT_FALSE(f.beschaeftigt());

    // Help context 0: only the action's own handler.
    befehleBeimKlick = int(f.befehle.size());
    f.ohneNummer->trigger();
    EXPECT_EQ(int(f.befehle.size()), befehleBeimKlick);
    EXPECT_EQ(f.eigeneKlicks, 2);
}

TEST_F(FZorviTest, ActionsBuiltElsewhereDispatchTheNumberOfTheirHelpContextProperty)
{
    Fenster f(ordner.path());
    QAction *fremd = f.menuBar()->addMenu("&Extras")->addAction("&Sichern");
    fremd->setProperty(TFZorvi::kHelpContext, 815);
    f.show(); // the first activation connects the menu bar's actions
    fremd->trigger();
    EXPECT_EQ(f.befehle, (QList<int>{815}));
}

TEST_F(FZorviTest, WhileBusyASecondCommandIsIgnoredAndClosingIsRefused)
{
    Fenster f(ordner.path());
    f.show();
    bool geschlossen = true;
    f.waehrend = [&](int nr) {
        if (nr != 4711)
            return;
        EXPECT_FALSE(f.logo()->isVisible());
        // A second command while 4711 runs: neither Kommando nor the drucken handler may run, and
        // close() must return false.
        f.drucken->trigger();
        geschlossen = f.close();
    };
    f.laden->trigger();
    EXPECT_EQ(f.befehle, (QList<int>{4711}));
    EXPECT_EQ(f.eigeneKlicks, 0);
    EXPECT_FALSE(geschlossen);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.logo()->isVisible());
    EXPECT_TRUE(f.close());
}

TEST_F(FZorviTest, AnExceptionInACommandIsShownAndTheProgramGoesOn)
{
    Fenster f(ordner.path());
    f.setWindowTitle("QX");
    f.show();
    f.fehler->trigger();
    ASSERT_EQ(rec.events.size(), 1);
    // The caption is the window title, and the text is the exception's message.
    EXPECT_EQ(rec.events[0], "message|QX|Datei KUNDEN.DAT fehlt");
    EXPECT_FALSE(f.beschaeftigt());
    f.laden->trigger();
    EXPECT_EQ(f.befehle, (QList<int>{4713, 4711}));
}

TEST_F(FZorviTest, F1ShowsTheHelpTopicOfTheRunningCommand)
{
    QDir(ordner.path()).mkpath("hilfe/qx");
    QFile seite(ordner.filePath("hilfe/qx/4711.html"));
    ASSERT_TRUE(seite.open(QIODevice::WriteOnly));
    seite.close();
    // The page is placed in hilfe/qx next to the help file and named after the running command,
    // 4711.
    helpfilename = QFile::encodeName(ordner.filePath("qx.chm"));
    QStringList gezeigt;
    setze_hilfefenster([&](const QString &s) { gezeigt << s; });

    Fenster f(ordner.path());
    f.show();
    f.waehrend = [&](int) {
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::sendEvent(&f, &f1);
    };
    f.laden->trigger();
    setze_hilfefenster({});
    helpfilename.clear();
    ASSERT_EQ(gezeigt.size(), 1);
    EXPECT_EQ(QFileInfo(gezeigt[0]).fileName(), QString("4711.html"));
}

TEST_F(FZorviTest, PositionFileIsWrittenWhenSwitchedOnAndRemovedWhenSwitchedOff)
{
    {
        Fenster f(ordner.path());
        f.show();
        EXPECT_EQ(f.positionsdatei(), positionsdatei());
        // Off by default; the file is only written once the option is switched on.
        EXPECT_FALSE(f.aktionFensterposition()->isChecked());
        f.move(30, 40);
        // Switching on writes the file at once, with the current x and y under [FORM].
        f.aktionFensterposition()->trigger();
        EXPECT_TRUE(f.positionMerken());
        EXPECT_TRUE(f.aktionFensterposition()->isChecked());
        ASSERT_TRUE(QFileInfo::exists(positionsdatei()));
        QFile ini(positionsdatei());
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(ini.readAll());
        EXPECT_TRUE(text.contains("[FORM]"));
        EXPECT_TRUE(text.contains(QString("x=%1").arg(f.x())));
        EXPECT_TRUE(text.contains(QString("y=%1").arg(f.y())));
    }
    {
        // The next start takes the position and keeps remembering it.
        Fenster f(ordner.path());
        f.show();
        // The second window reads the file written by the first one and starts with the option
        // switched on.
        EXPECT_TRUE(f.positionMerken());
        EXPECT_TRUE(f.aktionFensterposition()->isChecked());
        f.aktionFensterposition()->trigger(); // off: the file goes at once
        EXPECT_FALSE(QFileInfo::exists(positionsdatei()));
    }
    EXPECT_FALSE(QFileInfo::exists(positionsdatei()));
}

TEST_F(FZorviTest, PositionBeyondTheDesktopWidthKeepsLeftAndTakesTop)
{
    QFile ini(positionsdatei());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // x is beyond any desktop width, so the window keeps x at 0 while it takes y = 25 from the
    // file.
    ini.write("[FORM]\r\nx=100000\r\ny=25\r\n");
    ini.close();
    Fenster f(ordner.path());
    f.show();
    EXPECT_EQ(f.pos(), QPoint(0, 25));
}

TEST_F(FZorviTest, InfoCommandHandsTheReportToItsOutput)
{
    QList<InfoZeile> erhalten;
    TFZorvi::setSysteminfoAusgabe([&](const QList<InfoZeile> &z) { erhalten = z; });
    Fenster f(ordner.path());
    f.show();
    f.aktionInfo()->trigger();
    TFZorvi::setSysteminfoAusgabe({});
    // The report's first line names the system.
    ASSERT_FALSE(erhalten.isEmpty());
    EXPECT_EQ(erhalten[0].text, QString("ZORVIMATIK Handwerkersystem"));
    // Offered in the menu bar's context menu, not as an entry of the bar itself.
    EXPECT_TRUE(f.systemAktionen().contains(f.aktionInfo()));
    EXPECT_FALSE(f.menuBar()->actions().contains(f.aktionInfo()));
    EXPECT_EQ(f.menuBar()->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(FZorviTest, WithoutALogoFileTheSuiteLogoIsPaintedCentred)
{
    Fenster f(ordner.path());
    f.show();
    ASSERT_NE(f.logo(), nullptr);
    EXPECT_EQ(f.logo()->objectName(), QString("Image1"));
    // Without a logo file, the built-in picture is 529x345 and logoNr is 0; the two pixels differ
    // only if something was drawn.
    EXPECT_EQ(f.logo()->size(), QSize(529, 345));
    EXPECT_EQ(f.logoNr(), 0);
    const QImage bild = f.logo()->grab().toImage();
    EXPECT_NE(bild.pixelColor(5, 5), bild.pixelColor(264, 110)); // something is painted
}

TEST_F(FZorviTest, LogoFileSwitchesToTheLargePictureAbove1200By900AndBack)
{
    // A small red picture and a larger blue one; the window chooses one by its own size.
    const QByteArray datei = baue_logodatei({kLogoArtJpeg, jpeg({200, 100}, Qt::red)},
                                            {kLogoArtJpeg, jpeg({400, 300}, Qt::blue)});
    QFile zlg(ordner.filePath("ZORVI64.ZLG")); // found whatever its case
    ASSERT_TRUE(zlg.open(QIODevice::WriteOnly));
    zlg.write(datei);
    zlg.close();

    Fenster f(ordner.path());
    f.show();
    EXPECT_EQ(f.logoNr(), 1);
    EXPECT_EQ(f.logo()->size(), QSize(200, 100));

    // 1280x1024 is above 1200x900, so the second picture, the 400x300 blue one, is shown.
    f.resize(1280, 1024);
    EXPECT_EQ(f.logoNr(), 2);
    EXPECT_EQ(f.logo()->size(), QSize(400, 300));
    const QColor mitte = f.logo()->grab().toImage().pixelColor(200, 150);
    EXPECT_GT(mitte.blue(), 200);
    EXPECT_LT(mitte.red(), 60);
    // Centred in the client area, 5 pixels higher after a resize.
    const QSize client = f.centralWidget()->size();
    EXPECT_EQ(f.logo()->x(), (client.width() - 400) / 2);
    EXPECT_EQ(f.logo()->y(), (client.height() - 300) / 2 - 5);

    // 1000x800 is below the limit again, so the first picture returns, and no message was recorded
    // at any point.
    f.resize(1000, 800);
    EXPECT_EQ(f.logoNr(), 1);
    EXPECT_EQ(f.logo()->size(), QSize(200, 100));
    EXPECT_TRUE(rec.events.isEmpty());
}

TEST_F(FZorviTest, UnsupportedPictureKindIsReportedOnceAndKeepsTheImage)
{
    QFile zlg(ordner.filePath("zorvi64.zlg"));
    ASSERT_TRUE(zlg.open(QIODevice::WriteOnly));
    zlg.write(baue_logodatei({kLogoArtNichtUnterstuetzt, "BM.."}, {kLogoArtJpeg, jpeg({40, 30}, Qt::green)}));
    zlg.close();
    Fenster f(ordner.path());
    f.show();
    f.resize(700, 500);
    // Two resizes, yet only one message: the unsupported first entry is reported once.
    f.resize(710, 510);
    EXPECT_EQ(f.logoNr(), 1);
    EXPECT_EQ(rec.events, QStringList{"message|Hinweis|Logo nicht unterstützt"});
}

TEST_F(FZorviTest, DamagedLogoFileIsReportedOnceAndTheWindowWorksOn)
{
    QFile zlg(ordner.filePath("zorvi64.zlg"));
    ASSERT_TRUE(zlg.open(QIODevice::WriteOnly));
    zlg.write(QByteArray::fromHex("00000000" "0200" "ffff0000")); // claims 65535 bytes
    zlg.close();
    Fenster f(ordner.path());
    f.show();
    f.resize(700, 500);
    ASSERT_EQ(rec.events.size(), 1);
    EXPECT_TRUE(rec.events[0].startsWith("message|Hinweis|Die Logodatei")) << rec.events[0].toStdString();
    // After the damaged file has been reported, commands still reach Kommando.
    f.laden->trigger();
    EXPECT_EQ(f.befehle, (QList<int>{4711}));
}
