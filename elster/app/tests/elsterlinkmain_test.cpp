/*
 * Tests the elsterlink main window, built afresh for each test after the global settings, the
 * connection flag and the protocol list are reset. menuebaum flattens the menu bar depth first
 * into rows of path, program-function number, tag and visibility, and finde looks up a leaf action
 * by number so a test can trigger it. The tests cover the menu tree, unfinished commands, the
 * certificate and signature-file checks at job start, the rule of one command at a time, the
 * hang-up question on close, help, and a screenshot. Messages are read from the Installation's
 * recording Ui.
 */
#include "elster/app/elsterlinkmain.h"
#include "elster/app/tests/app_test_support.h"

#include "elster/app/d_param.h"

#include "elster/core/einstellungen.h"
#include "elster/core/protokoll.h"
#include "foundation/fnix_globals.h"
#include "foundation/hilfe.h"
#include "foundation/tests/installation.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

using namespace elster_app;

namespace {

using elster_app_test::app;

// The window title, which also appears as the title of the "not implemented" message.
const QString kTitel = QStringLiteral("ELSTER - Datenübermittlung");

// One row of the menu tree: the captions from the menu bar down, joined by
// " > "; "-" for a separator; the program-function number (-1: none), the
// tag of the change-list items and whether the row is shown.
struct Zeile {
    QString pfad;
    int nr = -1;
    int tag = 0;
    bool sichtbar = true;
    // All four fields are compared, so a wrong tag or a hidden row fails the comparison just like
    // a wrong caption.
    bool operator==(const Zeile &o) const
    {
        return pfad == o.pfad && nr == o.nr && tag == o.tag && sichtbar == o.sichtbar;
    }
};

// Defined in the same namespace as Zeile, so googletest finds it by argument lookup and prints
// failing rows readably.
void PrintTo(const Zeile &z, std::ostream *os)
{
    *os << z.pfad.toStdString() << " | " << z.nr << " | tag " << z.tag << (z.sichtbar ? "" : " | hidden");
}

// A row is added before the contents of its submenu, and submenu rows get the prefix "path > ". A
// missing help-context property gives -1, and a missing tag gives 0 through toInt. std::function
// is needed because the lambda calls itself.
QList<Zeile> menuebaum(TfElsterlinkMain *fenster)
{
    QMenuBar *leiste = fenster->menuBar();
    QList<Zeile> zeilen;
    std::function<void(const QList<QAction *> &, const QString &)> gehe = [&](const QList<QAction *> &aktionen,
                                                                              const QString &vor) {
        for (QAction *a : aktionen) {
            // The base window's system-menu entries are not part of this menu.
            if (a == fenster->aktionInfo() || a == fenster->aktionFensterposition())
                continue;
            Zeile z;
            z.pfad = vor + (a->isSeparator() ? QStringLiteral("-") : a->text());
            const QVariant nr = a->property(foundation::TFZorvi::kHelpContext);
            z.nr = nr.isValid() ? nr.toInt() : -1;
            z.tag = a->property(TfElsterlinkMain::kTag).toInt();
            z.sichtbar = a->isVisible();
            zeilen << z;
            if (a->menu())
                gehe(a->menu()->actions(), z.pfad + QStringLiteral(" > "));
        }
    };
    gehe(leiste->actions(), {});
    return zeilen;
}

// Depth first, this returns the first action that has no submenu, is not a separator and carries
// number nr, or nullptr. Submenu entries such as number 19 or 20 are never returned.
QAction *finde(QMenuBar *leiste, int nr)
{
    std::function<QAction *(const QList<QAction *> &)> gehe = [&](const QList<QAction *> &aktionen) -> QAction * {
        for (QAction *a : aktionen) {
            if (!a->menu() && a->property(foundation::TFZorvi::kHelpContext).toInt() == nr && !a->isSeparator())
                return a;
            if (a->menu())
                if (QAction *t = gehe(a->menu()->actions()))
                    return t;
        }
        return nullptr;
    };
    return gehe(leiste->actions());
}

// app() comes first so the QApplication exists before any widget is built. The globals are cleared
// before the window is created, so no value from an earlier test reaches it.
class Hauptfenster : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        elster::einstellungen = {};
        elster::verbindung_benutzt = false;
        elster::protokoll_liste.clear();
        fenster = std::make_unique<TfElsterlinkMain>(QStringList{QStringLiteral("/usr/bin/elsterlink")});
    }
    void TearDown() override { fenster.reset(); }

    Installation inst;
    std::unique_ptr<TfElsterlinkMain> fenster;
};

// Only the change-list items carry tags (101–104). The debug submenu row is hidden, while its own
// entries are not.
TEST_F(Hauptfenster, MenuTreeWithCaptionsAndProgramFunctionNumbers)
{
    const QString d = QStringLiteral("&Datenübergabe > ");
    const QString l = d + QStringLiteral("Änder&ungslisten > ");
    const QString g = d + QStringLiteral("&Debug elster2 > ");
    const QList<Zeile> erwartet = {
        {"&Datenübergabe", -1},
        {d + "&Lohnsteueranmeldung", 11},
        {d + "Umsatzsteuer&voranmeldung", 12},
        {d + "Umsatzsteuersondervor&auszahlung", 121},
        {d + "-", -1},
        {d + "Lohnsteuerbescheinigung &übertragen", 13},
        {d + "-", -1},
        {d + "Lohnsteuerbescheinigung &Protokollanforderung", 14},
        {d + "&Druck Lohnsteuerbescheinigungen", 15},
        {d + "-", -1},
        {d + "Arbeitnehmer An&meldung(en)", 16},
        {d + "Arbeitnehmer A&bmeldung(en)", 17},
        {d + "Änder&ungslisten", 19},
        {l + "A&nmeldebestätigungsliste", 181, 101},
        {l + "A&bmeldebestätigungsliste", 182, 102},
        {l + "-", -1},
        {l + "&Monatsliste", 183, 103},
        {l + "Br&uttoliste", 184, 104},
        {d + "&Debug elster2", 0, 0, false},
        {g + "Datenteil Decodieren", 0},
        {g + "hole Datenpaket", 0},
        {"&Parameter", 20},
        {"&Parameter > Parameter &bearbeiten", 21},
        {"&Hilfe", 0},
        {"&Ende", 90},
    };
    const QList<Zeile> ist = menuebaum(fenster.get());
    ASSERT_EQ(ist.size(), erwartet.size());
    for (qsizetype i = 0; i < ist.size(); ++i)
        EXPECT_EQ(ist[i], erwartet[i]) << "row " << i;
    EXPECT_EQ(fenster->windowTitle(), kTitel);
}

// Every command that is not built yet says so with its number, under the
// base window's dispatch (its number becomes the help topic).
TEST_F(Hauptfenster, UnfinishedCommandsShowTheirNumber)
{
    // Each of these triggers exactly one message, "Noch nicht implementiert!" followed by its
    // number. The number becomes DialogHelpId, and the window is no longer busy afterwards.
    for (int nr : {15, 181, 182, 183, 184, 21}) {
        SCOPED_TRACE(nr);
        inst.ui().events.clear();
        QAction *a = finde(fenster->menuBar(), nr);
        ASSERT_NE(a, nullptr);
        a->trigger();
        EXPECT_EQ(inst.ui().events,
                  QStringList{QStringLiteral("message|%1|Noch nicht implementiert!\n\n%2").arg(kTitel).arg(nr)});
        EXPECT_EQ(foundation::DialogHelpId, nr);
        EXPECT_FALSE(fenster->beschaeftigt());
    }
}

// Every filing job first looks for the tax office certificate and ends
// with its message when it is missing, before anything else.
TEST_F(Hauptfenster, FilingJobsEndWithoutTheTaxOfficeCertificate)
{
    // The installation has no finanz2.cer. The dialog hook counts calls, so a count of 0 shows
    // that the check comes before every job's dialog.
    int dialoge = 0;
    fenster->auftraege().zeige_wahl = [&](elster::TfWahl &) { return ++dialoge, false; };
    for (int nr : {11, 12, 121, 13, 14, 16, 17}) {
        SCOPED_TRACE(nr);
        inst.ui().events.clear();
        finde(fenster->menuBar(), nr)->trigger();
        ASSERT_EQ(inst.ui().events.size(), 1);
        EXPECT_TRUE(inst.ui().events[0].startsWith("message|Elsterlink|Zertifikatsdatei "));
        EXPECT_TRUE(inst.ui().events[0].endsWith("/elsterlink/finanz2.cer nicht vorhanden!"))
            << inst.ui().events[0].toStdString();
        EXPECT_EQ(foundation::DialogHelpId, nr);
        EXPECT_FALSE(fenster->beschaeftigt());
    }
    EXPECT_EQ(dialoge, 0);
}

// With signing from the signature file on and the file missing, a filing
// job ends after the message about the file, before its dialog; the
// protocol request, which never signs, goes on to its dialog.
TEST_F(Hauptfenster, MissingSignatureFileEndsTheJobBeforeItsDialog)
{
    // The certificate file exists, so the first check passes and the missing sig_zorvi_elster.pfx
    // becomes the one that ends job 11. Job 14 reaches its dialog with this same setup.
    QDir(inst.path()).mkpath(QStringLiteral("Zorvi/elsterlink"));
    inst.write(QStringLiteral("Zorvi/elsterlink/finanz2.cer"), "MIIB");
    inst.write(QStringLiteral("Zorvi/elsterlink/Elsterlink.ini"), "[signatur]\r\nSignaturAuth=1\r\nSigSpeicher=0\r\n");
    QList<int> dialoge;
    // The comma operator records the job's kind and then returns false, which cancels the dialog.
    fenster->auftraege().zeige_wahl = [&](elster::TfWahl &wahl) { return dialoge << wahl.art, false; };
    finde(fenster->menuBar(), 11)->trigger();
    ASSERT_EQ(inst.ui().events.size(), 1);
    EXPECT_TRUE(inst.ui().events[0].startsWith("message|Elsterlink|Signaturdatei "));
    EXPECT_TRUE(inst.ui().events[0].contains("/elsterlink/sig_zorvi_elster.pfx nicht vorhanden!\n"))
        << inst.ui().events[0].toStdString();
    EXPECT_TRUE(dialoge.isEmpty());

    inst.ui().events.clear();
    finde(fenster->menuBar(), 14)->trigger();
    EXPECT_TRUE(inst.ui().events.isEmpty()) << inst.ui().events.join("; ").toStdString();
    EXPECT_EQ(dialoge, QList<int>{4});
}

// A Ui that starts another command while the first one shows its message.
class ZweiterBefehlUi : public foundation::RecordingUi {
public:
    QAction *zweiter = nullptr;
    void message(const QString &title, const QString &text, foundation::MessageKind kind) override
    {
        RecordingUi::message(title, text, kind);
        // std::exchange clears zweiter before triggering, so the second command is started once
        // only, even if it shows a message of its own.
        if (QAction *a = std::exchange(zweiter, nullptr))
            a->trigger();
    }
};

// Command 12 is triggered from inside command 11's message. Finding one event proves it was
// refused while 11 ran; the later trigger adds its own message.
TEST_F(Hauptfenster, NoSecondCommandWhileOneRuns)
{
    ZweiterBefehlUi ui;
    foundation::ScopedUi scope(ui);
    ui.zweiter = finde(fenster->menuBar(), 12);
    finde(fenster->menuBar(), 11)->trigger();
    ASSERT_EQ(ui.events.size(), 1); // the missing tax office certificate of the first
    EXPECT_TRUE(ui.events[0].contains("finanz2.cer nicht vorhanden!"));
    // Afterwards the next command runs.
    finde(fenster->menuBar(), 12)->trigger();
    EXPECT_EQ(ui.events.size(), 2);
}

TEST_F(Hauptfenster, EndClosesWithoutQuestionWhenNoConnectionWasMade)
{
    // The warning is on, but SetUp left verbindung_benutzt false, so ending asks nothing.
    elster::einstellungen.BeiEndeWarnen = true;
    fenster->show();
    finde(fenster->menuBar(), 90)->trigger();
    EXPECT_FALSE(fenster->isVisible());
    EXPECT_TRUE(inst.ui().events.isEmpty()) << inst.ui().events.join("; ").toStdString();
}

// verbunden, warnen and proxy set the globals before closing; frage says whether the hang-up
// question is expected.
struct SchliessFall {
    const char *name;
    bool verbunden;
    bool warnen;
    bool proxy;
    bool frage;
};

class Schliessen : public Hauptfenster, public ::testing::WithParamInterface<SchliessFall> {};

TEST_P(Schliessen, HangUpQuestionOnlyAfterAConnectionWithoutProxy)
{
    const SchliessFall &f = GetParam();
    elster::verbindung_benutzt = f.verbunden;
    elster::einstellungen.BeiEndeWarnen = f.warnen;
    elster::einstellungen.proxyactiv = f.proxy;
    fenster->show();
    fenster->close();
    EXPECT_FALSE(fenster->isVisible()); // closes in every case
    const QStringList frage{QStringLiteral("question|Elsterlink|Ihre Internetverbindung besteht noch.\rSoll diese getrennt werden ?")};
    EXPECT_EQ(inst.ui().events, f.frage ? frage : QStringList{});
}

// Each case after "connected" changes one condition, and each of those changes alone suppresses
// the question.
INSTANTIATE_TEST_SUITE_P(Faelle, Schliessen,
                         ::testing::Values(SchliessFall{"connected", true, true, false, true},
                                           SchliessFall{"notConnected", false, true, false, false},
                                           SchliessFall{"warningOff", true, false, false, false},
                                           SchliessFall{"proxy", true, true, true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// The help hook is replaced to record the page, then cleared again. Although DialogHelpId is 11,
// the help menu opens the start page index.html.
TEST_F(Hauptfenster, HelpOpensTheProgramsHelpAtItsStart)
{
    QString geoeffnet;
    foundation::setze_hilfefenster([&](const QString &seite) { geoeffnet = seite; });
    QDir(inst.path()).mkpath(QStringLiteral("Zorvi/hilfe/elsterlink"));
    inst.write(QStringLiteral("Zorvi/hilfe/elsterlink/index.html"), "<html>Hilfe</html>");
    foundation::DialogHelpId = 11;
    // Index 2 relies on the menu order Datenübergabe, Parameter, Hilfe.
    fenster->menuBar()->actions().at(2)->trigger();
    foundation::setze_hilfefenster({});
    EXPECT_EQ(QFileInfo(geoeffnet).fileName(), QStringLiteral("index.html"));
    EXPECT_TRUE(inst.ui().events.isEmpty()) << inst.ui().events.join("; ").toStdString();
}

// What a user sees first: the menu bar and the logo; the picture is kept
// for a look by hand.
TEST_F(Hauptfenster, ScreenshotShowsTheMenuBar)
{
    fenster->show();
    // Lets the show and the layout take effect before the window is grabbed; the picture is saved
    // in the build folder.
    QApplication::processEvents();
    QStringList leiste;
    for (QAction *a : fenster->menuBar()->actions())
        if (a->isVisible())
            leiste << a->text();
    // The program's menus first; the base window's system-menu entries follow.
    EXPECT_EQ(leiste.mid(0, 4), (QStringList{"&Datenübergabe", "&Parameter", "&Hilfe", "&Ende"}));
    EXPECT_TRUE(fenster->menuBar()->isVisible());
    const QPixmap bild = fenster->grab();
    ASSERT_FALSE(bild.isNull());
    EXPECT_TRUE(bild.save(QStringLiteral(TEST_BINARY_DIR "/elsterlink_hauptfenster.png")));
    EXPECT_GT(fenster->menuBar()->height(), 0);
}

} // namespace
