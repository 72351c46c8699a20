/*
 * Tests the progress window, the status panel, the message boxes and the help window under one Qt
 * application that a global gtest environment provides. Each test calls the free functions
 * (Ausgabe_*, Balken_*, PanelOn, ui()) and then inspects the widget returned by AnzeigeFenster,
 * StatusPanel or hilfeFenster. The fixture's TearDown closes the text display, the bar and the
 * panel after every test, so a failed assertion does not leave a window open for the next test. A
 * modal box is answered by a callback that is registered with whenModal before the call that opens
 * the box.
 */
#include "foundation/ui/anzeige.h"

#include "foundation/hilfe.h"
#include "foundation/ui.h"
#include "foundation/ui/delputil.h"
#include "foundation/ui/fnix_panel.h"
#include "foundation/ui/fnix_ui.h"
#include "foundation/ui/helpwindow.h"
#include "foundation/ui/meldung.h"
#include "foundation/ui/qtui.h"
#include "foundation/ui/tests/qt_test_support.h"
#include "foundation/ui/tpkern.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

using namespace foundation;
using testsupport::sendKey;
using testsupport::whenModal;

// The environment is registered during static initialisation, so gtest sets it up before the first
// test. The pointer is kept only to force that call.
static ::testing::Environment *const kQtEnv = ::testing::AddGlobalTestEnvironment(new testsupport::QtAppEnvironment);

namespace {

class AnzeigeTest : public ::testing::Test {
protected:
    // All three closers run even when the test never opened that window. The tests below show that
    // a second close and a hide with nothing open do nothing.
    void TearDown() override
    {
        Ausgabe_Schliessen();
        Balken_Schliessen();
        PanelOff();
    }
};

TEST_F(AnzeigeTest, TextModeShowsTheRequestedLinesAtMostEight)
{
    Ausgabe_Oeffnen(QString(), 3);
    TAnzeige *a = AnzeigeFenster();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(AnzeigeOffen);
    EXPECT_EQ(a->windowTitle(), QStringLiteral("Fortschrittsanzeige"));
    EXPECT_TRUE(a->windowFlags() & Qt::WindowStaysOnTopHint);
    // The height is 28 pixels per requested line plus 8, so 3 lines give 92.
    EXPECT_EQ(a->height(), 3 * 28 + 8);
    // Only the first three of the eight labels may be visible when three lines are requested.
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(a->Label(n)->isVisible(), n <= 3) << n;
    Ausgabe_Anzeigen(2, QStringLiteral("Satz 17"));
    Ausgabe_Anzeigen(5, QStringLiteral("verborgen"));
    EXPECT_EQ(a->Label(2)->text(), QStringLiteral("Satz 17"));
    EXPECT_EQ(a->Label(5)->text(), QStringLiteral("verborgen"));
    EXPECT_FALSE(a->Label(5)->isVisible());
    // Plain Ausgabe_Oeffnen leaves the abort button hidden. Anzeige_AbbruchZeigen or the QtUi
    // progress calls show it.
    EXPECT_FALSE(a->Button1()->isVisible());

    // Reopening reuses the window; 12 lines show 8 but size for 12.
    Ausgabe_Oeffnen(QStringLiteral("Import"), 12);
    EXPECT_EQ(AnzeigeFenster(), a);
    EXPECT_EQ(a->windowTitle(), QStringLiteral("Import"));
    EXPECT_EQ(a->height(), 12 * 28 + 8);
    for (int n = 1; n <= 8; ++n) {
        EXPECT_TRUE(a->Label(n)->isVisible()) << n;
        EXPECT_TRUE(a->Label(n)->text().isEmpty()) << n;
    }
    Ausgabe_Schliessen();
    EXPECT_FALSE(AnzeigeOffen);
    // After closing, AnzeigeFenster returns null, so the pointer `a` from above must not be used
    // again.
    EXPECT_EQ(AnzeigeFenster(), nullptr);
    Ausgabe_Schliessen();   // a second call does no harm
}

TEST_F(AnzeigeTest, BarFollowsTruncatedPercentagesModulo101)
{
    Balken_Oeffnen(QStringLiteral("Sichern"));
    TAnzeige *a = AnzeigeFenster();
    ASSERT_NE(a, nullptr);
    QProgressBar *m = a->OvcMeter();
    EXPECT_TRUE(m->isVisible());
    EXPECT_EQ(m->value(), 0);
    // A bar-only window is 265 by 24 plus a 20-pixel margin on each axis, which gives 285 by 44.
    EXPECT_EQ(a->size(), QSize(265 + 20, 24 + 20));

    Balken_Ist(50);   // no maximum yet: nothing happens
    EXPECT_EQ(m->value(), 0);
    Balken_Max(200);
    struct Fall {
        int ist;
        int anzeige;
    };
    // 199 * 100 / 200 = 99.5 shows 99; 202 is one percent above: 101 shows 0.
    for (const Fall f : {Fall{1, 0}, Fall{199, 99}, Fall{200, 100}, Fall{202, 0}, Fall{300, 49}, Fall{100, 50}}) {
        // Traced for 300: 300 * 100 / 200 = 150, and 150 mod 101 = 49. Going back to 100 gives 50,
        // so the bar also moves down.
        Balken_Ist(f.ist);
        EXPECT_EQ(m->value(), f.anzeige) << f.ist;
    }
    for (const Fall f : {Fall{100, 100}, Fall{101, 0}, Fall{150, 49}, Fall{202, 0}, Fall{-5, 0}}) {
        // Balken_Prozent takes the percentage directly, with the same modulo: 101 gives 0, 150
        // gives 49 and 202 gives 0. The case for -5 expects 0.
        Balken_Prozent(std::int16_t(f.ist));
        EXPECT_EQ(m->value(), f.anzeige) << f.ist;
    }
    // Hide and show only toggle visibility. The window stays open until Balken_Schliessen.
    Balken_hide();
    EXPECT_FALSE(a->isVisible());
    Balken_show();
    EXPECT_TRUE(a->isVisible());
    Balken_Schliessen();
    EXPECT_FALSE(AnzeigeOffen);
    Balken_hide();   // nothing open: nothing happens
}

TEST_F(AnzeigeTest, AbbruchButtonAndEscapeReachTheJobThroughQtUi)
{
    QtUi qt;
    // ScopedUi routes ui() to `qt` for the rest of this scope.
    ScopedUi scoped(qt);
    // Unlike Ausgabe_Oeffnen, the QtUi progress window shows the "&Abbruch" button.
    ui().progressOpen(QStringLiteral("Lauf"), 2);
    TAnzeige *a = AnzeigeFenster();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->Button1()->isVisible());
    EXPECT_EQ(a->Button1()->text(), QStringLiteral("&Abbruch"));
    EXPECT_FALSE(ui().progressAborted());
    a->Button1()->click();
    EXPECT_TRUE(ui().progressAborted());
    // The first press sets the abort flag and disables the button.
    EXPECT_FALSE(a->Button1()->isEnabled());
    ui().progressClose();
    // Closing the progress window clears the abort flag, so the next job starts without an abort
    // pending.
    EXPECT_FALSE(ui().progressAborted());

    ui().progressBarOpen(QStringLiteral("Balken"));
    ui().progressPercent(40);
    EXPECT_EQ(AnzeigeFenster()->OvcMeter()->value(), 40);
    // Escape sent to the bar window counts as an abort, like the button.
    sendKey(AnzeigeFenster(), Qt::Key_Escape);
    EXPECT_TRUE(ui().progressAborted());
    ui().progressClose();
    EXPECT_EQ(AnzeigeFenster(), nullptr);
}

TEST_F(AnzeigeTest, PumpDropsInputToOtherWindowsAndNotesEscape)
{
    // A second window that must not get input while the progress pump runs.
    QLineEdit andere;
    andere.show();
    Ausgabe_Oeffnen(QStringLiteral("Job"), 1);
    Anzeige_AbbruchZeigen(true);
    EXPECT_FALSE(ESCPressed());

    QCoreApplication::postEvent(&andere, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    QCoreApplication::postEvent(&andere, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    // Posted events are delivered only inside NachrichtenVerarbeiten. There the key 'a' for the
    // other window is dropped and the Escape is noted instead of delivered.
    NachrichtenVerarbeiten();
    EXPECT_TRUE(andere.text().isEmpty());
    EXPECT_TRUE(ESCPressed());
    EXPECT_FALSE(ESCPressed());   // once per press

    // The progress window itself still takes input.
    QPushButton *abbruch = AnzeigeFenster()->Button1();
    // The button needs focus for the posted Space key to reach it.
    abbruch->setFocus();
    QCoreApplication::postEvent(abbruch, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")));
    // A QPushButton clicks on the release of Space, so both the press and the release are posted.
    QCoreApplication::postEvent(abbruch, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")));
    NachrichtenVerarbeiten();
    // The click goes through the pump to the abort button and sets the global AnzeigeAbbruch.
    EXPECT_TRUE(AnzeigeAbbruch);

    // Outside the pump the other window gets its keys again.
    QKeyEvent b(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    // sendEvent delivers directly, without the pump, so the other window receives its key
    // normally.
    QApplication::sendEvent(&andere, &b);
    EXPECT_EQ(andere.text(), QStringLiteral("b"));
}

TEST_F(AnzeigeTest, StatusPanelShowsInfoAndNotesEscape)
{
    PanelOn(QStringLiteral("Wartungs-Vertrag"));
    ASSERT_NE(StatusPanel(), nullptr);
    SetInfo(QStringLiteral("4711"));
    Fwrite(QStringLiteral("4712"));
    // The panel's labels are not exposed one by one, so the test collects the texts of all child
    // labels.
    const QList<QLabel *> labels = StatusPanel()->findChildren<QLabel *>();
    QStringList texte;
    for (QLabel *l : labels)
        texte << l->text();
    EXPECT_TRUE(texte.contains(QStringLiteral("Wartungs-Vertrag")));
    EXPECT_TRUE(texte.contains(QStringLiteral("4712")));
    bool abbruch = false;
    ESCPanel(abbruch);
    // Without a pending Escape, ESCPanel leaves the flag false.
    EXPECT_FALSE(abbruch);
    QCoreApplication::postEvent(StatusPanel(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    // The Escape is only posted. ESCPanel has to see it in the event queue to set the flag.
    ESCPanel(abbruch);
    EXPECT_TRUE(abbruch);
    PanelOff();
    EXPECT_EQ(StatusPanel(), nullptr);
}

TEST_F(AnzeigeTest, RecordingUiSeesMessagesQuestionsAndProgressInOrder)
{
    RecordingUi rec;
    // The answers are used in order: the first janein gets true and the second gets false.
    rec.answers = {true, false};
    ScopedUi scoped(rec);
    // A job as engines write it, with the DOS-text helpers in between.
    meldung(QByteArray("Stra\xe1" "e fehlt"));   // code page 850: ß
    // The question is converted like the message, as the expected "löschen" in the event list
    // shows.
    EXPECT_TRUE(janein(QByteArray("RA-Buch l\x94schen (J/N) ?")));
    ui().progressOpen(QStringLiteral("Import"), 2);
    ui().progressLine(1, QStringLiteral("Satz 1"));
    ui().progressClose();
    EXPECT_FALSE(janein("Weiter?"));
    // Each event is recorded as kind|title|text. Messages carry the title "Hinweis" and questions
    // the title "Frage".
    EXPECT_EQ(rec.events, QStringList({"message|Hinweis|Straße fehlt", "question|Frage|RA-Buch löschen (J/N) ?",
                                       "progressOpen|Import|2", "line|1|Satz 1", "close", "question|Frage|Weiter?"}));
}

// ---- message boxes -------------------------------------------------------------

QPushButton *knopf(QWidget *box, const QString &text)
{
    // Matches the displayed text exactly, including the & mnemonic marker. Callers call click() on
    // the result directly, so the text must exist in the box.
    for (QPushButton *b : box->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

TEST_F(AnzeigeTest, MessageBoxesAreCentredOverAnOnTopParentAndOnTopThemselves)
{
    QWidget parent;
    // The parent is frameless, so its frame geometry equals its own rectangle and the centre
    // comparison does not depend on window decorations.
    parent.setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    parent.setGeometry(100, 100, 600, 400);
    parent.show();
    bool oben = false;
    QPoint mitte;
    QString titel;
    // Runs once the box is modal. It records the flags, the centre and the title, then presses OK
    // so ShowMessageParent returns.
    whenModal([&](QWidget *box) {
        oben = box->windowFlags() & Qt::WindowStaysOnTopHint;
        mitte = box->frameGeometry().center();
        titel = box->windowTitle();
        knopf(box, QStringLiteral("OK"))->click();
    });
    ShowMessageParent(&parent, QStringLiteral("Gespeichert."));
    EXPECT_TRUE(oben);
    EXPECT_EQ(titel, QStringLiteral("Information"));
    // The box settles its size when shown, a few pixels off its laid-out size.
    EXPECT_LE((mitte - parent.frameGeometry().center()).manhattanLength(), 8);
}

TEST_F(AnzeigeTest, JaNein2IsTrueOnlyForYes)
{
    QWidget parent;
    parent.resize(300, 200);
    struct Fall {
        std::function<void(QWidget *)> antwort;
        bool erwartet;
    };
    // Four ways to end the box. Only "&Ja" yields true; Escape and closing the window count as no.
    const Fall faelle[] = {
        {[](QWidget *box) { knopf(box, QStringLiteral("&Ja"))->click(); }, true},
        {[](QWidget *box) { knopf(box, QStringLiteral("&Nein"))->click(); }, false},
        {[](QWidget *box) { sendKey(box, Qt::Key_Escape); }, false},
        {[](QWidget *box) { box->close(); }, false},
    };
    for (const Fall &f : faelle) {
        // One callback is registered per box, because each JaNein2 call opens a new one.
        whenModal(f.antwort);
        EXPECT_EQ(JaNein2(&parent, QStringLiteral("Löschen?")), f.erwartet);
    }
    whenModal([](QWidget *box) { knopf(box, QStringLiteral("&Nein"))->click(); });
    // The general MessageDlgParent reports the "&Nein" button as mrNo.
    EXPECT_EQ(MessageDlgParent(&parent, QStringLiteral("?"), MsgDlgType::Confirmation, mbYes | mbNo, 0), mrNo);
}

// ---- help window ---------------------------------------------------------------

TEST_F(AnzeigeTest, HelpShowsTheTopicPageOrTheIndex)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath(QStringLiteral("hilfe/quodoc"));
    // Each page contains its own file name, so the shown text identifies which page was loaded.
    for (const char *name : {"4711.html", "index.html"}) {
        QFile f(dir.filePath(QStringLiteral("hilfe/quodoc/") + QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("<html><body>") + name + "</body></html>");
    }
    // The help window is installed before zeige_chm_hilfe is called.
    installiereHilfeFenster();
    // The .chm file itself is never written. The test expects the topic pages to be found under
    // hilfe/quodoc in the same directory.
    const QByteArray datei = QFile::encodeName(dir.filePath(QStringLiteral("quodoc.chm")));
    zeige_chm_hilfe(datei, 4711);
    ASSERT_NE(hilfeFenster(), nullptr);
    EXPECT_TRUE(hilfeFenster()->source().toLocalFile().endsWith(QStringLiteral("4711.html")));
    EXPECT_TRUE(hilfeFenster()->toPlainText().contains(QStringLiteral("4711.html")));
    // Topic 9999 has no page, so the window falls back to index.html.
    zeige_chm_hilfe(datei, 9999);
    EXPECT_TRUE(hilfeFenster()->source().toLocalFile().endsWith(QStringLiteral("index.html")));
    hilfeFenster()->close();
}

} // namespace
