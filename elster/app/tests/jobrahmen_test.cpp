/*
 * Tests the frame that runs one transfer job. fuehre_aus takes an Auftrag made of a step count and
 * callbacks for preparation, execution and status writing, and hands the protocol lines to an
 * output job. SetUp resets the shared elster globals before each test. Recording doubles stand in
 * for the output job (Aufzeichnung), the password question (AbbruchDialog) and the output
 * environment's dialogs and browser. With these the tests check the order of output calls, the
 * progress events, and what happens when the device choice is cancelled or a callback throws.
 * Parameterised cases cover the signature check of BereiteUebertragungVor and the supplier check
 * of PruefeDatenlieferant.
 */
#include "elster/app/jobrahmen.h"
#include "elster/app/tests/app_test_support.h"

#include "elster/app/auftraege_werte.h"
#include "elster/core/antwort.h"
#include "elster/core/einstellungen.h"
#include "elster/core/protokoll.h"
#include "elster/core/status.h"
#include "elster/app/startwerte.h"
#include "foundation/ausgabe.h"
#include "foundation/tests/ausgabe_doubles.h"
#include "foundation/tests/installation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>

#include <stdexcept>

using namespace elster_app;

namespace {

using elster_app_test::app;

// An unreadable file yields a marker that names its path. The path then shows in the failure
// output, and two missing files still compare unequal because their paths differ.
QByteArray lies(const QString &pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt: " + pfad.toUtf8() + ">");
}

// An output job that records what the frame does with it.
class Aufzeichnung : public ProtokollAusgabe {
public:
    // When set, open reports failure, which is how a cancelled device choice is simulated.
    bool abbrechen = false;
    QStringList ereignisse;
    bool open(bool abbruchfenster) override
    {
        // The flag appears as 0 or 1, which is how the expected event lists write it.
        ereignisse << QStringLiteral("open %1").arg(abbruchfenster);
        return !abbrechen;
    }
    void line(const QString &text) override { ereignisse << QStringLiteral("line ") + text; }
    void close() override { ereignisse << QStringLiteral("close"); }
};

// A password dialog that the user cancels.
class AbbruchDialog : public elster::SignaturPasswortDialog {
public:
    int fragen = 0;
    // Counts each question and always answers as if the user cancelled; the parameterised cases
    // compare this count against passwortfragen.
    bool frage(QString &) override
    {
        ++fragen;
        return false;
    }
};

class Rahmen : public ::testing::Test {
protected:
    // The transfer status, settings, protocol lines, ASCII flag and supplier text are
    // process-wide, so each test starts from known values rather than those an earlier test left
    // behind.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(elster_app_test::programmstart_im_testmodus());
        elster::einstellungen = {};
        elster::protokoll_liste.clear();
        elster::protokoll_ascii = false;
        elster::uebertragungsstatus = QLatin1Char('0');
        DatenLieferant.clear();
    }
    void TearDown() override { qunsetenv("AUTOTEST"); }

    // Its ui().events records the message boxes and progress-window calls that the tests compare.
    Installation inst;
    AbbruchDialog dialog;
};

// A job of ten steps that writes a few protocol lines: the user chooses the
// screen, and in test mode the screen file stays and holds the protocol.
TEST_F(Rahmen, JobRunsToItsProtocolInTheScreenFile)
{
    // The fakes are plugged into the global output environment, so that choosing the screen needs
    // no real dialog or browser.
    foundation::test::FakeDialoge geraete;
    geraete.wahl.ok = true;
    geraete.wahl.bildschirm = true;
    foundation::test::FakeBrowser browser;
    foundation::AusgabeUmgebung &u = foundation::ausgabe3().umgebung();
    u.dialoge = &geraete;
    u.browser = &browser;

    DruckerProtokoll drucker;
    Uebertragungsrahmen rahmen(drucker, dialog);
    QString status;
    Uebertragungsrahmen::Auftrag auftrag;
    auftrag.schritte = 10;
    auftrag.vorbereiten = [] { return true; };
    // One progress step is taken between the header lines and the rest. The 300-character line
    // shows in the reference file how over-long lines come out.
    auftrag.ausfuehren = [&] {
        elster::protokoll_zeile(QStringLiteral("Übergabe Lohnsteueranmeldung"));
        elster::protokoll_zeile(QStringLiteral("----------------------------"));
        elster::protokoll_zeile({});
        elster::protokoll_zeile(QStringLiteral("Mandant        : 001 Musterbetrieb"));
        elster::protokoll_zeile(QStringLiteral("Zeitraum       : Januar       2013"));
        rahmen.fortschritt();
        elster::protokoll_zeile(QStringLiteral("Transport Schlüssel erzeugt"));
        elster::protokoll_zeile(QString(300, u'x'));
    };
    auftrag.status_schreiben = [&] { status = elster::uebertragungsstatus; };

    const bool ok = rahmen.fuehre_aus(auftrag);
    // The pointers are cleared before the first ASSERT, so that a failed assertion cannot leave
    // the global environment pointing at these stack objects.
    u.dialoge = nullptr;
    u.browser = nullptr;
    ASSERT_TRUE(ok);

    EXPECT_EQ(status, QStringLiteral("2")); // from the preparation
    // The device was asked for, without the print-abort window.
    EXPECT_EQ(geraete.aufrufe, QStringList{"liste"});
    // The screen output goes to DRUCK.TMP, and that file is what the fake browser was asked to
    // show.
    const QString datei = foundation::ausgabe3().bildschirmdatei();
    EXPECT_EQ(QFileInfo(datei).fileName(), QStringLiteral("DRUCK.TMP"));
    EXPECT_EQ(browser.pfad, datei);
    const QByteArray ist = lies(datei);
    // Compared byte for byte with the reference protocol kept with the test data.
    EXPECT_EQ(ist, lies(QStringLiteral(TEST_DATA_DIR "/jobrahmen_protokoll.txt")));
    // Kept beside the test for a look at a difference.
    QFile kopie(QStringLiteral(TEST_BINARY_DIR "/jobrahmen_protokoll.ist"));
    // A failure to write the copy is ignored; it only serves for comparing by hand.
    if (kopie.open(QIODevice::WriteOnly))
        kopie.write(ist);
    // After the job the collected lines have been handed out, so the list is empty, and the ASCII
    // flag set during preparation is still on.
    EXPECT_TRUE(elster::protokoll_liste.isEmpty());
    EXPECT_TRUE(elster::protokoll_ascii);
    EXPECT_FALSE(rahmen.laeuft());
    // Progress: the bar opens at step 1 of 10, the job's step 2 follows.
    EXPECT_EQ(inst.ui().events, (QStringList{"bar|Bitte haben Sie etwas Geduld...", "percent|10", "percent|20",
                                             "close"}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Without a device dialog (or when the user cancels it) no output job opens.
TEST_F(Rahmen, EngineWithoutDeviceChoiceOpensNoJob)
{
    // No fake dialogs are plugged in here, so no device can be chosen; fuehre_aus returns false
    // before the execution callback runs.
    DruckerProtokoll drucker;
    Uebertragungsrahmen rahmen(drucker, dialog);
    bool schritte = false;
    Uebertragungsrahmen::Auftrag auftrag;
    auftrag.ausfuehren = [&] { schritte = true; };
    EXPECT_FALSE(rahmen.fuehre_aus(auftrag));
    EXPECT_FALSE(schritte);
}

// The exception leaves fuehre_aus, but the status callback has already run and the output job was
// opened, given its one line and closed. The running flag and the wait cursor are reset as well.
TEST_F(Rahmen, StepsThatThrowStillWriteStatusAndProtocol)
{
    Aufzeichnung ausgabe;
    Uebertragungsrahmen rahmen(ausgabe, dialog);
    bool status = false;
    Uebertragungsrahmen::Auftrag auftrag;
    auftrag.ausfuehren = [] {
        elster::protokoll_zeile(QStringLiteral("Fehler : Die Lohnsteuerdatei hat einen falschen Aufbau!"));
        throw std::runtime_error("Zugriffsverletzung");
    };
    auftrag.status_schreiben = [&] { status = true; };

    EXPECT_THROW(rahmen.fuehre_aus(auftrag), std::runtime_error);
    EXPECT_TRUE(status);
    EXPECT_EQ(ausgabe.ereignisse,
              (QStringList{"open 0", "line Fehler : Die Lohnsteuerdatei hat einen falschen Aufbau!", "close"}));
    EXPECT_FALSE(rahmen.laeuft());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Even when status writing throws, the output job ends with close and the progress window is
// closed.
TEST_F(Rahmen, FailingStatusWriteStillEndsTheJob)
{
    Aufzeichnung ausgabe;
    Uebertragungsrahmen rahmen(ausgabe, dialog);
    Uebertragungsrahmen::Auftrag auftrag;
    auftrag.status_schreiben = [] { throw std::runtime_error("Statusdatei"); };
    EXPECT_THROW(rahmen.fuehre_aus(auftrag), std::runtime_error);
    EXPECT_EQ(ausgabe.ereignisse.last(), QStringLiteral("close"));
    EXPECT_TRUE(inst.ui().events.contains(QStringLiteral("close")));
}

// Cancelling the device choice ends the job silently: no steps, no status,
// no progress window.
TEST_F(Rahmen, CancelledDeviceChoiceLeavesTheStatusUntouched)
{
    // open answers false here, so nothing after it runs: no steps, no status and no UI events.
    Aufzeichnung ausgabe;
    ausgabe.abbrechen = true;
    Uebertragungsrahmen rahmen(ausgabe, dialog);
    bool schritte = false, status = false;
    Uebertragungsrahmen::Auftrag auftrag;
    auftrag.ausfuehren = [&] { schritte = true; };
    auftrag.status_schreiben = [&] { status = true; };
    EXPECT_FALSE(rahmen.fuehre_aus(auftrag));
    EXPECT_FALSE(schritte);
    EXPECT_FALSE(status);
    EXPECT_EQ(ausgabe.ereignisse, QStringList{"open 0"});
    EXPECT_TRUE(inst.ui().events.isEmpty());
}

// One case of the signature check: the inputs are whether signing is allowed, the ini text and
// whether the .pfx file exists; the rest are the expected result, step count, message fragment and
// number of password questions.
struct SignaturFall {
    const char *name;
    bool signieren_erlaubt;
    const char *ini; // "Elsterlink.ini" in the working folder, or none
    bool dateiDa;    // the signature file
    bool ergebnis;
    int schritte;
    const char *meldung; // part of the one message box, or none
    int passwortfragen;
};

class Vorbereitung : public Rahmen, public ::testing::WithParamInterface<SignaturFall> {};

TEST_P(Vorbereitung, SignatureCheckAndStepCount)
{
    const SignaturFall &f = GetParam();
    // The ini and the signature file are written into Zorvi/elsterlink below the test
    // installation.
    QDir(inst.path()).mkpath(QStringLiteral("Zorvi/elsterlink"));
    if (f.ini)
        inst.write(QStringLiteral("Zorvi/elsterlink/Elsterlink.ini"), f.ini);
    if (f.dateiDa)
        inst.write(QStringLiteral("Zorvi/elsterlink/sig_zorvi_elster.pfx"), "PKCS12");
    Aufzeichnung ausgabe;
    Uebertragungsrahmen rahmen(ausgabe, dialog);
    // Status, display-only flag and fetch restriction start from values unlike those preparation
    // leaves, so the checks below prove that preparation resets them.
    elster::uebertragungsstatus = QLatin1Char('0');
    elster::nur_anzeigen = true;
    elster::abholeinschraenkung = QStringLiteral("neue");

    EXPECT_EQ(rahmen.BereiteUebertragungVor(10, f.signieren_erlaubt), f.ergebnis);
    if (f.ergebnis)
        EXPECT_EQ(rahmen.schritte, f.schritte);
    if (f.meldung) {
        ASSERT_EQ(inst.ui().events.size(), 1);
        EXPECT_TRUE(inst.ui().events[0].contains(QString::fromUtf8(f.meldung))) << inst.ui().events[0].toStdString();
    } else {
        EXPECT_TRUE(inst.ui().events.isEmpty()) << inst.ui().events.join("; ").toStdString();
    }
    EXPECT_EQ(dialog.fragen, f.passwortfragen);
    EXPECT_EQ(elster::uebertragungsstatus, QLatin1Char('2'));
    EXPECT_FALSE(elster::nur_anzeigen);
    EXPECT_TRUE(elster::abholeinschraenkung.isEmpty());
    EXPECT_TRUE(elster::protokoll_ascii);
    EXPECT_TRUE(ausgabe.ereignisse.isEmpty()); // no output job yet
}

// In the cases below, SigSpeicher=1 adds one step (10 becomes 11) and needs no file. SigSpeicher=0
// needs both the .pfx file and SigUser_Name before the password is asked for.
constexpr const char *kSigniert = "[signatur]\r\nSignaturAuth=1\r\nSigSpeicher=0\r\n";
constexpr const char *kSigniertMitName = "[signatur]\r\nSignaturAuth=1\r\nSigSpeicher=0\r\nSigUser_Name=Muster\r\n";

// Traces: without an ini, or with signing not allowed, the count stays 10 and nothing is shown. A
// missing file or missing name shows exactly one message. With both present, the password is asked
// once, and cancelling it fails without any message.
INSTANTIATE_TEST_SUITE_P(
    Faelle, Vorbereitung,
    ::testing::Values(
        SignaturFall{"unsigned", true, nullptr, false, true, 10, nullptr, 0},
        SignaturFall{"signingNotAllowed", false, kSigniert, false, true, 10, nullptr, 0},
        SignaturFall{"fromStore", true, "[signatur]\r\nSignaturAuth=1\r\nSigSpeicher=1\r\n", false, true, 11, nullptr, 0},
        SignaturFall{"fileMissing", true, kSigniert, false, false, 0, "sig_zorvi_elster.pfx nicht vorhanden!", 0},
        SignaturFall{"fileWithoutSigner", true, kSigniert, true, false, 0, "Signaturname nicht angegeben!", 0},
        SignaturFall{"passwordCancelled", true, kSigniertMitName, true, false, 0, nullptr, 1}),
    [](const auto &info) { return std::string(info.param.name); });

struct LieferantFall {
    const char *name;
    QString text;
    bool ergebnis;
};

class Datenlieferant : public Rahmen, public ::testing::WithParamInterface<LieferantFall> {};

// On failure exactly one notice names the missing supplier entry; on success no UI event occurs.
TEST_P(Datenlieferant, EmptySupplierTextStopsTheJob)
{
    Aufzeichnung ausgabe;
    Uebertragungsrahmen rahmen(ausgabe, dialog);
    DatenLieferant = GetParam().text;
    EXPECT_EQ(rahmen.PruefeDatenlieferant(QStringLiteral("Lohnbuchhaltung")), GetParam().ergebnis);
    const QStringList meldung{QStringLiteral(
        "message|Hinweis|Fehlender Eintrag beim Datenlieferant.\nTragen Sie den Datenlieferant in der Lohnbuchhaltung ein!")};
    EXPECT_EQ(inst.ui().events, GetParam().ergebnis ? QStringList{} : meldung);
}

// beyond255 is 261 characters whose first 255 are blanks. Its rejection shows that only the first
// 255 characters count.
INSTANTIATE_TEST_SUITE_P(Faelle, Datenlieferant,
                         ::testing::Values(LieferantFall{"empty", "", false}, LieferantFall{"blanks", "   ", false},
                                           LieferantFall{"beyond255", QString(255, u' ') + "Muster", false},
                                           LieferantFall{"filled", "Musterbetrieb, 12345 Musterstadt", true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
