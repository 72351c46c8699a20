// The parameter and archive dialog offscreen on a folder tree of clients,
// years and period files.
#include "elster/app/d_param.h"
#include "elster/app/d_param_werte.h"
#include "elster/core/einstellungen.h"
#include "elster/core/status.h"
#include "foundation/ui.h"
#include "foundation/ui/tests/qt_test_support.h"
#include "platform/fs/fileio.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace elster;

// Registers the shared Qt application environment with googletest at load time, before any test
// runs; googletest owns the environment and the pointer is never read.
static auto *const kQtEnv = ::testing::AddGlobalTestEnvironment(new testsupport::QtAppEnvironment);

namespace {

// Each test gets a fresh temporary folder and a RecordingUi installed through ScopedUi. Messages
// and questions the dialog raises land in rec.events, and the tests set rec.answers before any
// click that asks a question.
class DParamTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString basis;
    foundation::RecordingUi rec;
    // Declared after rec, so it is built after the recorder and destroyed before it; the installed
    // Ui never points at a destroyed recorder.
    foundation::ScopedUi scoped{rec};

    void SetUp() override
    {
        // basis keeps its trailing slash, so expected paths can be written as basis plus a
        // relative path, e.g. basis + "001/2013/lsta03.XML".
        basis = dir.filePath(QStringLiteral("lohn")) + QLatin1Char('/');
        setze_arbeitsordner(dir.filePath(QStringLiteral("work")) + QLatin1Char('/'));
        QDir().mkpath(dir.filePath(QStringLiteral("work")));
        // Clients 001 and 002 are digit folders, while "abc" and "0012" sit beside them; the first
        // test expects only 001 and 002. Below 001 there are years 2003, 2004 and 2013, a "temp"
        // folder, and "2013/send" for sent copies and answers.
        for (const char *o : {"001/2003", "001/2004", "001/2013/send", "001/temp", "002/2013", "abc/2013", "0012/2013"})
            QDir().mkpath(basis + QLatin1String(o));
        // Reset here so a value left by an earlier test does not reach the next dialog.
        nur_anzeigen = false;
    }
    // Creates a period file below basis; the tests use only its name and its existence.
    void datei(const QString &rel) { platform::fs::saveWhole(basis + rel, "<Elster/>"); }

    // The dialog of a kind on client 001, year 2013.
    TfWahl *dialog(int art)
    {
        // basisordner must be set before SetzeArt, which fills the client list from it. After each
        // combo box choice the change handler is called by hand, so the year list and then the
        // period rows follow client 001 and year 2013. The caller owns the returned dialog.
        auto *d = new TfWahl;
        d->basisordner = basis;
        d->SetzeArt(art);
        d->cBoxMandant->setCurrentText(QStringLiteral("001"));
        d->cBoxMandantChange();
        d->cBoxJahr->setCurrentText(QStringLiteral("2013"));
        d->cBoxJahrChange();
        return d;
    }
    // Sorted, so the comparison does not depend on the order in which the dialog lists the
    // folders.
    static QStringList eintraege(QComboBox *c)
    {
        QStringList r;
        for (int i = 0; i < c->count(); ++i)
            r << c->itemText(i);
        r.sort();
        return r;
    }
};

} // namespace

// Of the client folders only 001 and 002 are offered; for client 001 the years 2004 and 2013 are
// offered.
TEST_F(DParamTest, MandantenUndJahreNurAusZiffernordnern)
{
    std::unique_ptr<TfWahl> d(new TfWahl);
    d->basisordner = basis;
    d->SetzeArt(1);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Lohnsteueranmeldung"));
    EXPECT_EQ(eintraege(d->cBoxMandant), (QStringList{QStringLiteral("001"), QStringLiteral("002")}));
    d->cBoxMandant->setCurrentText(QStringLiteral("001"));
    d->cBoxMandantChange();
    EXPECT_EQ(eintraege(d->cBoxJahr), (QStringList{QStringLiteral("2004"), QStringLiteral("2013")}));
    // The current year is not there: the last entry is chosen.
    EXPECT_EQ(d->cBoxJahr->currentIndex(), d->cBoxJahr->count() - 1);
}

// With an empty base folder the year box still has 7 entries with the current year chosen. All 12
// period rows show dashes in both columns, and start stays disabled.
TEST_F(DParamTest, OhneMandantenBleibenJahreUndNichtsStartbar)
{
    std::unique_ptr<TfWahl> d(new TfWahl);
    d->basisordner = dir.filePath(QStringLiteral("leer")) + QLatin1Char('/');
    d->SetzeArt(1);
    EXPECT_EQ(d->cBoxMandant->count(), 0);
    EXPECT_EQ(d->cBoxJahr->count(), 7);
    EXPECT_EQ(d->cBoxJahr->currentText(), QString::number(QDate::currentDate().year()));
    ASSERT_EQ(d->ListBox1->count(), 12);
    // mid(12) skips the 12-character period name column; a full row is 34 characters long.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(d->ListBox1->item(i)->text().mid(12), QStringLiteral("  ---------  ---------"));
    EXPECT_FALSE(d->btnsave->isEnabled());
}

// File names are matched without regard to case: lsta03.XML counts as March's input file.
TEST_F(DParamTest, PeriodenzeilenMitStatusUndGrossKleinschreibung)
{
    datei(QStringLiteral("001/2013/lsta03.XML"));
    datei(QStringLiteral("001/2013/LSTA05.xml"));
    datei(QStringLiteral("001/2013/send/SEND03.xml"));
    schreibe_rueckgabestatus(1, QStringLiteral("001"), QStringLiteral("2013"), QLatin1Char('0'), QStringLiteral("03"));
    std::unique_ptr<TfWahl> d(dialog(1));
    ASSERT_EQ(d->ListBox1->count(), 12);
    // Row layout: 23 characters of period name and input mark, then the status text that
    // status_text builds from the sent copy and the stored status character ('0' here).
    const QString maerz = d->ListBox1->item(2)->text();
    EXPECT_EQ(maerz.size(), 34);
    EXPECT_EQ(maerz.left(23), QStringLiteral("März              X    "));
    EXPECT_EQ(maerz.mid(23), status_text(basis + QStringLiteral("001/2013/send/SEND03.xml"), QStringLiteral("0")));
    EXPECT_NE(maerz.mid(23), QStringLiteral("  ---------"));
    // No sent copy for May: the status column shows no transfer.
    EXPECT_EQ(d->ListBox1->item(4)->text().mid(12, 11), QStringLiteral("      X    "));
    EXPECT_EQ(d->ListBox1->item(0)->text(), QStringLiteral("Januar        ---------  ---------"));
    // The first period with an input file is chosen and can be started.
    EXPECT_EQ(d->ListBox1->currentRow(), 2);
    EXPECT_TRUE(d->btnsave->isEnabled());
    // January has no input file, so choosing it disables start.
    d->ListBox1->setCurrentRow(0);
    EXPECT_FALSE(d->btnsave->isEnabled());
    // A double click on a period without input does nothing.
    d->ListBox1DblClick();
    EXPECT_TRUE(d->isVisible() == false && rec.events.isEmpty());
}

// whenModal clicks start as soon as the dialog runs modal. ExecuteNoFree then returns true and the
// global values hold the chosen client, year, period and file names. The test deletes the dialog
// itself.
TEST_F(DParamTest, StartenSetztWerteUndDateinamen)
{
    datei(QStringLiteral("001/2013/lsta03.XML"));
    TfWahl *d = dialog(1);
    d->cBoxTestmerker->setCurrentIndex(1);
    testsupport::whenModal([d](QWidget *) { d->btnsave->click(); });
    std::int16_t status = 0;
    ASSERT_TRUE(d->ExecuteNoFree(status));
    EXPECT_EQ(d->cBoxTestmerker->currentIndex(), 1);
    EXPECT_EQ(mandant, QStringLiteral("001"));
    EXPECT_EQ(jahr, QStringLiteral("2013"));
    EXPECT_EQ(periode, QStringLiteral("03"));
    EXPECT_EQ(steuerjahr, QStringLiteral("2013"));
    // The existing spelling is kept, a new file gets the given one.
    EXPECT_EQ(eingabedatei, basis + QStringLiteral("001/2013/lsta03.XML"));
    EXPECT_EQ(sendedatei, basis + QStringLiteral("001/2013/send/SEND03.xml"));
    EXPECT_EQ(antwortdatei, basis + QStringLiteral("001/2013/send/LSTA_R03.xml"));
    EXPECT_TRUE(rec.events.isEmpty());
    delete d;
}

// Certificates already sent for February (a lower-case sendlb02.xml exists): answering no keeps
// the dialog open with FErgebnis false. Answering yes accepts it and sets the sent-copy and
// protocol-answer paths.
TEST_F(DParamTest, SchonGesendetFragtVorDemNeuversand)
{
    datei(QStringLiteral("001/2013/LSTB02.xml"));
    datei(QStringLiteral("001/2013/send/sendlb02.xml"));
    std::unique_ptr<TfWahl> d(dialog(3));
    rec.answers = {false};
    d->btnsaveClick();
    EXPECT_EQ(d->result(), 0);
    ASSERT_EQ(rec.events.size(), 1);
    EXPECT_EQ(rec.events[0], QStringLiteral("question|Lohnsteuerbescheinigung|Für den gewählten Zeitraum wurde schon "
                                            "eine Lohnsteuerbescheinigung erstellt.\rWollen Sie die "
                                            "Lohnsteuerbescheinigung erneut versenden?"));
    EXPECT_FALSE(d->FErgebnis);
    rec.answers = {true};
    d->btnsaveClick();
    EXPECT_TRUE(d->FErgebnis);
    // The found lower-case spelling of the sent copy is kept.
    EXPECT_EQ(lstb_sendedatei, basis + QStringLiteral("001/2013/send/sendlb02.xml"));
    EXPECT_EQ(protokollantwortdatei, basis + QStringLiteral("001/2013/send/RUECKPR02.xml"));
}

// For kind 4 the test-marker box is hidden and the column label reads "Übertragen". The only file,
// rueck07.xml, makes July (row 6) the chosen period.
TEST_F(DParamTest, ProtokollanforderungFragtZweimal)
{
    datei(QStringLiteral("001/2013/send/rueck07.xml"));
    std::unique_ptr<TfWahl> d(dialog(4));
    EXPECT_FALSE(d->cBoxTestmerker->isVisibleTo(d.get()));
    EXPECT_EQ(d->lblErzeugt->text(), QStringLiteral("Übertragen"));
    EXPECT_EQ(d->ListBox1->currentRow(), 6);
    // The sent copy is missing: one question about it.
    rec.answers = {true};
    d->btnsaveClick();
    ASSERT_EQ(rec.events.size(), 1);
    EXPECT_TRUE(rec.events[0].contains(QStringLiteral("SENDLB07.xmlnicht gefunden.\rÜbertragen Sie erst")));
    EXPECT_TRUE(d->FErgebnis);
    EXPECT_EQ(lstb_antwortdatei, basis + QStringLiteral("001/2013/send/rueck07.xml"));
}

// For kind 8 the print button is shown and enabled. The input file is then removed after the
// dialog listed it, so start reports the missing file and FErgebnis stays false.
TEST_F(DParamTest, FehlendeEingabedateiMeldetUndBleibtOffen)
{
    datei(QStringLiteral("001/2013/elo2an04.xml"));
    std::unique_ptr<TfWahl> d(dialog(8));
    EXPECT_TRUE(d->btnDrucken->isVisibleTo(d.get()));
    EXPECT_TRUE(d->btnDrucken->isEnabled());
    QFile::remove(basis + QStringLiteral("001/2013/elo2an04.xml"));
    d->btnsaveClick();
    ASSERT_EQ(rec.events.size(), 1);
    // The message ends with the full input path in lower case.
    EXPECT_TRUE(rec.events[0].endsWith(QStringLiteral("noch keine Steuerdatei.\r") + (basis + QStringLiteral("001/2013/elo2an04.xml")).toLower()));
    EXPECT_FALSE(d->FErgebnis);
}

// Which archive entries are enabled follows the files that exist: input and answer are present,
// the sent copy is not. The pick-up list menu stays hidden for kind 1.
TEST_F(DParamTest, ArchivMenueNachVorhandenenDateien)
{
    datei(QStringLiteral("001/2013/LSTA01.xml"));
    datei(QStringLiteral("001/2013/send/LSTA_R01.xml"));
    std::unique_ptr<TfWahl> d(dialog(1));
    d->PopupMenu1Popup();
    EXPECT_TRUE(d->mnuOrgZeigen->isEnabled());
    EXPECT_TRUE(d->mnuXmlOriginal->isEnabled());
    EXPECT_FALSE(d->mnusendZeigen->isEnabled());
    EXPECT_TRUE(d->mnuAntwort->isEnabled());
    EXPECT_FALSE(d->popAbholliste->isVisible());
    EXPECT_EQ(d->AntwortDatei(), basis + QStringLiteral("001/2013/send/LSTA_R01.xml"));
}

// Kind 12 stores status '5' for February and March. Only February has a stage-4 step file, so only
// row 1 shows a status. The pick-up menu shows entries 0 and 3, matching hol1anmel02 and
// hol4ANMEL02; entry 1, with no hol2 file, is hidden.
TEST_F(DParamTest, AbholungStufenUndMenue)
{
    datei(QStringLiteral("001/2013/send/elo2an_rueck02.xml"));
    datei(QStringLiteral("001/2013/send/hol4ANMEL02.xml"));
    datei(QStringLiteral("001/2013/send/hol1anmel02.xml"));
    schreibe_rueckgabestatus(12, QStringLiteral("001"), QStringLiteral("2013"), QLatin1Char('5'), QStringLiteral("02"));
    schreibe_rueckgabestatus(12, QStringLiteral("001"), QStringLiteral("2013"), QLatin1Char('5'), QStringLiteral("03"));
    std::unique_ptr<TfWahl> d(dialog(12));
    EXPECT_EQ(d->lblUebermittelt->text(), QStringLiteral("angefordert"));
    // Stage 4 only where its step file exists.
    EXPECT_EQ(d->ListBox1->item(1)->text().mid(23), status_text(basis + QStringLiteral("001/2013/send/hol4ANMEL02.xml"), QStringLiteral("5")));
    EXPECT_EQ(d->ListBox1->item(2)->text().mid(23), QStringLiteral("  ---------"));
    EXPECT_EQ(d->ListBox1->currentRow(), 1);
    EXPECT_TRUE(d->btnDrucken->isEnabled());
    d->PopupMenu1Popup();
    EXPECT_TRUE(d->popAbholliste->isVisible());
    EXPECT_FALSE(d->mnuOrgZeigen->isVisible());
    EXPECT_TRUE(d->pophol[0]->isVisible() && d->pophol[0]->isEnabled());
    EXPECT_TRUE(d->pophol[3]->isVisible() && d->pophol[3]->isEnabled());
    EXPECT_FALSE(d->pophol[1]->isVisible());
}

// Traced through the table: "Januar 2014" gives 2014; "01/2014", a row with no year, and "Jan
// 1914" each give back the passed year 2013.
TEST(SteuerjahrAusPeriode, Tabelle)
{
    struct Fall { const char *zeile; const char *jahr; const char *ergebnis; };
    const Fall faelle[] = {
        {"Januar 2014       X    ", "2013", "2014"},
        {"01/2014           X    ", "2013", "2013"},
        {"Januar            X    ", "2013", "2013"},
        {"Jan 1914          X    ", "2013", "2013"},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(steuerjahr_aus_periode(QString::fromUtf8(f.zeile), QString::fromUtf8(f.jahr)), QString::fromUtf8(f.ergebnis)) << f.zeile;
}
