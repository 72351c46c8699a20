// The device dialogs driven through the output engine: what they offer, what
// they return to the engine, the "file exists" question and the abort window.

#include "foundation/ui/ausgabewahl.h"
#include "foundation/ui/ausgabewahl_abbruch.h"
#include "foundation/ui/ausgabewahl_formular.h"
#include "foundation/ui/ausgabewahl_liste.h"

#include "foundation/ausgabe.h"
#include "foundation/druckpar.h"
#include "foundation/ui.h"
#include "foundation/ui/fnix_ui.h"
#include "foundation/ui/tests/qt_test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace foundation;
using testsupport::sendKey;
using testsupport::whenModal;

// The Qt application environment is registered before any test runs.
static ::testing::Environment *const kQtEnv = ::testing::AddGlobalTestEnvironment(new testsupport::QtAppEnvironment);

namespace {

// Returns an empty array when the file is missing, which the tests compare against directly.
QByteArray lies(const QString &pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An engine on a temporary installation: printers 1..7 named "Drucker n",
// each with a port file except printer 5; record 8 is the file device.
class AusgabewahlTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // `rec` comes before `scoped`, so ScopedUi is built after and destroyed before the RecordingUi
    // it refers to.
    RecordingUi rec;
    ScopedUi scoped{rec};
    std::unique_ptr<Ausgabe3> a;
    std::unique_ptr<QtAusgabeDialoge> dialoge;

    QString datei(const QString &name) const { return dir.filePath(name); }

    void SetUp() override
    {
        QDir(dir.path()).mkpath("TEMP");
        QDir(dir.path()).mkpath("USER");
        AusgabeUmgebung u;
        u.konf7 = dir.path() + "/TEMP/";
        u.konf9 = dir.path() + "/USER/";
        // The engine is built in test mode, so its output paths stay inside the temporary
        // installation set in konf7 and konf9.
        u.testmodus = true;
        a = std::make_unique<Ausgabe3>(u);
        // The dialogs keep a reference to the engine and the engine keeps only a raw pointer to
        // them. Declaring `dialoge` after `a` destroys it first.
        dialoge = std::make_unique<QtAusgabeDialoge>(*a);
        a->umgebung().dialoge = dialoge.get();
        for (int i = 1; i <= 8; ++i) {
            a->drucker[i].setzeName("Drucker " + QByteArray::number(i));
            // Printers 5 and 8 get no port file. The pick tests and the setup test rely on printer
            // 5 lacking one.
            if (i != 5 && i != 8)
                a->drucker[i].setzeAnschluss(datei(QString("lpt%1.prn").arg(i)).toLatin1());
            a->drucker[i].setzeSeite(72, 0, 0, 0);
        }
        a->drucker[8].setzeName("Datei");
        for (int i = 1; i <= 10; ++i) {
            a->formular[i].setzeName("Formular " + QByteArray::number(i));
            // Forms 1 to 7 use the printer with the same number and forms 8 to 10 use printer 4.
            a->formular[i].setzeDruckerNr(std::uint8_t(i <= 7 ? i : 4));
        }
        // Form 1 is then moved to printer 4, overriding the loop's 1.
        a->formular[1].setzeDruckerNr(4);
    }

    // The abort-window test points the global hauptform at a stack widget, so it is reset here.
    void TearDown() override { hauptform = nullptr; }

    // Keeps only the recorded messages and drops questions and progress events.
    QStringList meldungen() const { return rec.events.filter("message|"); }
};

template <class D>
D *dialog(QWidget *w)
{
    auto *d = qobject_cast<D *>(w);
    // Uses EXPECT rather than ASSERT and returns null on a mismatch, so callers return early
    // without touching the dialog.
    EXPECT_NE(d, nullptr);
    return d;
}

// ---------------------------------------------------------------- list dialog

struct ListenFall {
    const char *name;
    bool dos, nurDrucker, vorgabeBildschirm;
    int listendrucker;
    bool mitKopien;
    // what the dialog shows
    bool bildschirmFrei;
    int eintraege, auswahl;
    bool listeFrei, warteschlangeSichtbar, einrichtungFrei, kopienSichtbar;
    // what OK gives the engine
    int ausgabeziel;
};

// Traced: "NurDrucker" leaves out the file record and lists 7 entries with the screen option
// disabled. "ListendruckerIstDatei" selects entry 7, the file record. With printer 0, nothing is
// selected (-1) and OK gives target 0.
const ListenFall kListenFaelle[] = {
    {"DosBildschirmVorgegeben", true, false, true, 4, false, true, 8, 3, false, false, false, false, 11},
    {"NurDrucker", true, true, true, 4, false, false, 7, 3, true, true, false, false, 4},
    {"WindowsDruckerMitKopien", false, false, false, 4, true, true, 8, 3, true, false, true, true, 4},
    {"DosDruckZeigtKeineKopien", true, false, false, 4, true, true, 8, 3, true, true, false, false, 4},
    {"ListendruckerIstDatei", true, false, false, 8, false, true, 8, 7, true, false, false, false, 8},
    {"ListenformularOhneDrucker", false, false, false, 0, false, true, 8, -1, true, false, true, false, 0},
};

class ListenDialogTest : public AusgabewahlTest, public ::testing::WithParamInterface<ListenFall> {};

TEST_P(ListenDialogTest, OffersTheDevicesOfTheSettingsAndReturnsTheChoice)
{
    const ListenFall &f = GetParam();
    a->dosdruck = f.dos;
    a->nur_drucker = f.nurDrucker;
    a->vorgabe_bildschirm = f.vorgabeBildschirm;
    a->formular[1].setzeDruckerNr(std::uint8_t(f.listendrucker));
    // Record 8 gets an output file, so the file entry is usable in every case.
    a->drucker[8].setzeAusgabedatei(datei("liste.txt").toLatin1());
    // Two copies are preset. Where the copies field is visible, the lambda changes it to 3.
    a->anzahl_kopien = 2;
    bool gesehen = false;
    whenModal([&](QWidget *w) {
        auto *d = dialog<TDWAHLLIS>(w);
        if (!d)
            return;
        gesehen = true;
        EXPECT_EQ(d->windowTitle(), QString("Ausgabe auf ..."));
        EXPECT_EQ(d->RadioButton3->isEnabled(), f.bildschirmFrei);
        // Screen is preselected only when it is the default and the dialog is not limited to
        // printers. Otherwise the printer option is checked.
        EXPECT_EQ(d->RadioButton3->isChecked(), !f.nurDrucker && f.vorgabeBildschirm);
        EXPECT_EQ(d->RadioButton2->isChecked(), !d->RadioButton3->isChecked());
        ASSERT_EQ(d->LB->count(), f.eintraege);
        EXPECT_EQ(d->LB->itemText(0), QString("Drucker 1"));
        EXPECT_EQ(d->LB->currentIndex(), f.auswahl);
        EXPECT_EQ(d->LB->isEnabled(), f.listeFrei);
        EXPECT_EQ(d->CheckBox1->isVisibleTo(d), f.warteschlangeSichtbar);
        EXPECT_EQ(d->Button3->isEnabled(), f.einrichtungFrei);
        EXPECT_EQ(d->OvcPictureField1->isVisibleTo(d), f.kopienSichtbar);
        EXPECT_EQ(d->Label1->isVisibleTo(d), f.kopienSichtbar);
        if (f.kopienSichtbar) {
            EXPECT_TRUE(d->OvcPictureField1->isEnabled());
            EXPECT_EQ(d->OvcPictureField1->text().trimmed(), QString("2"));
            d->OvcPictureField1->setText("3");
        }
        d->Button1->click();
    });
    EXPECT_TRUE(a->waehle_listenausgabe("Liste", f.mitKopien));
    EXPECT_TRUE(gesehen);
    EXPECT_EQ(a->ausgabeziel, f.ausgabeziel);
    EXPECT_EQ(a->zorviwahl, f.listendrucker);
    // The copy count changes only in cases that show the copies field.
    EXPECT_EQ(a->anzahl_kopien, f.kopienSichtbar ? 3 : 2);
    // Every case expects vorgabe_bildschirm to be true afterwards, even where it was false before
    // the call.
    EXPECT_TRUE(a->vorgabe_bildschirm);
}

// Each case is named after its `name` field in the test output.
INSTANTIATE_TEST_SUITE_P(Faelle, ListenDialogTest, ::testing::ValuesIn(kListenFaelle),
                         [](const auto &info) { return std::string(info.param.name); });

// A pick from the printer list: a record without its port or file reverts
// to the list form's printer after the message.
struct ListenWahlFall {
    const char *name;
    int eintrag;          // 0-based entry picked
    bool mitAusgabedatei; // record 8 has its output file
    bool warteschlange;   // tick the queue box (when visible)
    const char *meldung;  // expected message, empty: none
    int zorviwahl, ausgabeziel;
};

// Traced: entry 4 is printer 5, which has no port, so the choice falls back to printer 4. Entry 5
// with the queue ticked gives printer 6 and target 12.
const ListenWahlFall kListenWahl[] = {
    {"DruckerOhneSchnittstelle", 4, true, false, "Diesem Drucker ist keine Ausgabeschnittstelle zugeordnet", 4, 4},
    {"DateiOhneAusgabedatei", 7, false, false, "Diesem Drucker ist keine Ausgabedatei zugeordnet", 4, 4},
    {"DateiMitAusgabedatei", 7, true, false, "", 8, 8},
    {"DruckerInDieWarteschlange", 5, true, true, "", 6, 12},
};

class ListenWahlTest : public AusgabewahlTest, public ::testing::WithParamInterface<ListenWahlFall> {};

TEST_P(ListenWahlTest, PickInTheListSetsTheRecordOrRevertsIt)
{
    const ListenWahlFall &f = GetParam();
    a->dosdruck = true;
    a->vorgabe_bildschirm = false;
    if (f.mitAusgabedatei)
        a->drucker[8].setzeAusgabedatei(datei("liste.txt").toLatin1());
    whenModal([&](QWidget *w) {
        auto *d = dialog<TDWAHLLIS>(w);
        if (!d)
            return;
        d->LB->setCurrentIndex(f.eintrag);
        // setCurrentIndex alone does not emit `activated`, because Qt emits it only for user
        // choices. The emit reproduces the user's pick.
        emit d->LB->activated(f.eintrag);
        // After a fallback, the current entry returns to printer 4, which is index 3.
        EXPECT_EQ(d->LB->currentIndex(), f.zorviwahl - 1);
        // A pick of the file entry hides the queue box, also when it reverts.
        EXPECT_EQ(d->CheckBox1->isVisibleTo(d), f.eintrag != 7);
        // Under DOS printing the setup button stays disabled whatever is picked.
        EXPECT_FALSE(d->Button3->isEnabled());
        if (f.warteschlange)
            d->CheckBox1->setChecked(true);
        d->Button1->click();
    });
    EXPECT_TRUE(a->waehle_listenausgabe({}, false));
    // An empty `meldung` field means no message is expected.
    if (*f.meldung)
        EXPECT_EQ(meldungen(), QStringList{QString("message|Hinweis|") + QString::fromUtf8(f.meldung)});
    else
        EXPECT_TRUE(meldungen().isEmpty());
    EXPECT_EQ(a->zorviwahl, f.zorviwahl);
    EXPECT_EQ(a->ausgabeziel, f.ausgabeziel);
}

INSTANTIATE_TEST_SUITE_P(Faelle, ListenWahlTest, ::testing::ValuesIn(kListenWahl),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(AusgabewahlTest, ListDialogCancelAndEndKeyGiveNoJob)
{
    for (const char *weg : {"Abbruch", "Escape"}) {
        SCOPED_TRACE(weg);
        const bool escape = QByteArray(weg) == "Escape";
        whenModal([&](QWidget *w) {
            auto *d = dialog<TDWAHLLIS>(w);
            if (!d)
                return;
            if (escape)
                sendKey(d, Qt::Key_Escape);
            else
                d->Button2->click();
        });
        // open_drucker asks through the list dialog. Refusing it makes open_drucker fail and sets
        // DruckError to 1.
        EXPECT_FALSE(a->open_drucker());
        EXPECT_EQ(a->DruckError, 1);
        // Printing after a refused open creates no screen file.
        a->druckeln("nichts");
        EXPECT_FALSE(QFile::exists(dir.path() + "/TEMP/DRUCK.TMP"));
    }
}

TEST_F(AusgabewahlTest, ScreenAfterTickingTheQueueIsTheScreen)
{
    a->dosdruck = true;
    a->vorgabe_bildschirm = false;
    whenModal([&](QWidget *w) {
        auto *d = dialog<TDWAHLLIS>(w);
        if (!d)
            return;
        d->CheckBox1->setChecked(true);
        d->RadioButton3->click();
        EXPECT_FALSE(d->RadioButton2->isChecked());
        // Choosing the screen unchecks the printer option and hides the queue box. OK then gives
        // target 11, not the queue.
        EXPECT_FALSE(d->CheckBox1->isVisibleTo(d));
        EXPECT_FALSE(d->LB->isEnabled());
        d->Button1->click();
    });
    EXPECT_TRUE(a->waehle_listenausgabe({}, false));
    EXPECT_EQ(a->ausgabeziel, 11);
}

TEST_F(AusgabewahlTest, ListDialogWithoutTitleIsShorterAndHasNoMemo)
{
    for (const QByteArray titel : {QByteArray(), QByteArray("Kundenliste\r\nnach Namen")}) {
        SCOPED_TRACE(titel.constData());
        whenModal([&](QWidget *w) {
            auto *d = dialog<TDWAHLLIS>(w);
            if (!d)
                return;
            if (titel.isEmpty()) {
                // Without a title, the dialog is 290 high, the memo is hidden and the panels and
                // buttons move up. With a title it is 316 high.
                EXPECT_EQ(d->height(), 290);
                EXPECT_FALSE(d->Memo1->isVisibleTo(d));
                EXPECT_EQ(d->PanelBildschirm->y(), 16);
                EXPECT_EQ(d->PanelDrucker->y(), 64);
                EXPECT_EQ(d->Button1->y(), 232);
            } else {
                EXPECT_EQ(d->height(), 316);
                EXPECT_TRUE(d->Memo1->isVisibleTo(d));
                EXPECT_TRUE(d->Memo1->toPlainText().startsWith("Kundenliste"));
                EXPECT_EQ(d->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            }
            d->Button2->click();
        });
        EXPECT_FALSE(a->waehle_listenausgabe(titel, false));
    }
}

TEST_F(AusgabewahlTest, SetupButtonCallsThePrinterSetupOrNamesTheFault)
{
    QStringList aufrufe;
    // Replaces the printer setup with a recorder that receives the device, the driver and the
    // port.
    dialoge->druckereinrichtung = [&](QWidget *, const QByteArray &g, const QByteArray &t, const QByteArray &p) {
        aufrufe << QString::fromLatin1(g + "|" + t + "|" + p);
    };
    a->drucker[4].setzeGeraet("HL-5250");
    a->drucker[4].setzeTreiber("winspool");
    a->dosdruck = false;
    a->vorgabe_bildschirm = false;
    whenModal([&](QWidget *w) {
        auto *d = dialog<TDWAHLLIS>(w);
        if (!d)
            return;
        EXPECT_TRUE(d->Button3->isEnabled());
        d->Button3->click();      // printer 4
        a->zorviwahl = 5;          // no port
        // einrichtungGeklickt is called directly, because the test changes zorviwahl behind the
        // dialog's back. Printer 5 yields the first message and 9 yields the second.
        d->einrichtungGeklickt();
        a->zorviwahl = 9;          // beyond the printers
        d->einrichtungGeklickt();
        // zorviwahl is restored to 4 before cancelling.
        a->zorviwahl = 4;
        d->Button2->click();
    });
    a->waehle_listenausgabe({}, false);
    // Only printer 4 reaches the setup callback, with the port path set in SetUp.
    EXPECT_EQ(aufrufe, QStringList{"HL-5250|winspool|" + datei("lpt4.prn")});
    EXPECT_EQ(meldungen(), (QStringList{"message|Hinweis|Kein Windows-Drucker zu diesem Zorvi-Drucker hinterlegt",
                                        "message|Hinweis|Funktion zu diesem Drucker nicht möglich"}));
}

// ---------------------------------------------------------------- form dialog

TEST_F(AusgabewahlTest, FormDialogStartsOnFormTwoWithItsPrinter)
{
    a->dosdruck = true;
    a->vorgabe_bildschirm = false;
    whenModal([&](QWidget *w) {
        auto *d = dialog<TDWAHL>(w);
        if (!d)
            return;
        // Forms 2 to 10 are listed, nine entries without form 1. Form 2 is preselected.
        ASSERT_EQ(d->ListBox1->count(), 9);
        EXPECT_EQ(d->ListBox1->item(0)->text(), QString("Formular 2"));
        EXPECT_EQ(d->ListBox1->currentRow(), 0);
        EXPECT_EQ(d->Feld102->text().trimmed(), QString("Drucker 2"));
        // The printer field only displays the form's printer and cannot be edited.
        EXPECT_FALSE(d->Feld102->isEnabled());
        EXPECT_TRUE(d->RadioButton2->isChecked());
        EXPECT_FALSE(d->RadioButton4->isEnabled()); // record 8 has no file
        EXPECT_TRUE(d->CheckBox1->isVisibleTo(d));
        EXPECT_FALSE(d->Button1->isVisibleTo(d));   // no parameter procedure
        EXPECT_TRUE(d->Button2->isDefault());
        // FEnterWeiter starts false in this dialog.
        EXPECT_FALSE(d->FEnterWeiter);
        d->Button2->click();
    });
    EXPECT_TRUE(a->waehle_formularausgabe());
    // Confirming form 2 on the printer gives form, printer and target 2.
    EXPECT_EQ(a->formularwahl, 2);
    EXPECT_EQ(a->zorviwahl, 2);
    EXPECT_EQ(a->ausgabeziel, 2);
}

struct FormularFall {
    const char *name;
    bool dos;
    int eintrag;  // 0-based, form = eintrag + 2
    int geraet;   // 0 screen, 1 printer, 2 preview, 3 file
    bool warteschlange;
    int formularwahl, zorviwahl, ausgabeziel;
};

// Traced: "Vorschau" picks entry 7, which is form 9 on printer 4, with target 13. Without DOS
// printing the queue tick is ignored and the target stays at printer 6.
const FormularFall kFormularFaelle[] = {
    {"Bildschirm", true, 1, 0, false, 3, 3, 11},
    {"DruckerDesFormulars", false, 2, 1, false, 4, 4, 4},
    {"Warteschlange", true, 4, 1, true, 6, 6, 12},
    {"WarteschlangeNurImDosDruck", false, 4, 1, true, 6, 6, 6},
    {"Vorschau", true, 7, 2, false, 9, 4, 13},
    {"Datei", true, 0, 3, false, 2, 8, 8},
};

class FormularDialogTest : public AusgabewahlTest, public ::testing::WithParamInterface<FormularFall> {};

TEST_P(FormularDialogTest, ChosenFormAndDeviceReachTheEngine)
{
    const FormularFall &f = GetParam();
    a->dosdruck = f.dos;
    a->vorgabe_bildschirm = false;
    a->drucker[8].setzeAusgabedatei(datei("formular.txt").toLatin1());
    whenModal([&](QWidget *w) {
        auto *d = dialog<TDWAHL>(w);
        if (!d)
            return;
        d->ListBox1->setCurrentRow(f.eintrag);
        // setCurrentRow alone does not emit itemClicked, so the test emits it to update the
        // printer field.
        emit d->ListBox1->itemClicked(d->ListBox1->item(f.eintrag));
        // The expected name comes from zorvidruckerstr1 for the picked form's printer. Both sides
        // are trimmed before comparing.
        const QByteArray name = zorvidruckerstr1(a->drucker, a->formular[f.eintrag + 2].drucker_nr());
        EXPECT_EQ(d->Feld102->text().trimmed(), QString::fromLatin1(name).trimmed());
        TRadioButton *knopf[] = {d->RadioButton1, d->RadioButton2, d->RadioButton3, d->RadioButton4};
        knopf[f.geraet]->click();
        // The queue box is visible only for the printer option under DOS printing.
        EXPECT_EQ(d->CheckBox1->isVisibleTo(d), f.geraet == 1 && f.dos);
        if (f.warteschlange)
            d->CheckBox1->setChecked(true);
        d->Button2->click();
    });
    EXPECT_TRUE(a->waehle_formularausgabe());
    EXPECT_EQ(a->formularwahl, f.formularwahl);
    EXPECT_EQ(a->zorviwahl, f.zorviwahl);
    EXPECT_EQ(a->ausgabeziel, f.ausgabeziel);
}

INSTANTIATE_TEST_SUITE_P(Faelle, FormularDialogTest, ::testing::ValuesIn(kFormularFaelle),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(AusgabewahlTest, FormDialogDoubleClickConfirmsAndCancelRefuses)
{
    a->vorgabe_bildschirm = true;
    whenModal([&](QWidget *w) {
        auto *d = dialog<TDWAHL>(w);
        if (!d)
            return;
        EXPECT_FALSE(d->CheckBox1->isVisibleTo(d)); // screen preset
        // A double-click confirms without OK. Entry 3 is form 5, and the screen default gives
        // target 11.
        emit d->ListBox1->itemDoubleClicked(d->ListBox1->item(3));
    });
    EXPECT_TRUE(a->waehle_formularausgabe());
    EXPECT_EQ(a->formularwahl, 5);
    EXPECT_EQ(a->ausgabeziel, 11);

    whenModal([&](QWidget *w) {
        if (auto *d = dialog<TDWAHL>(w))
            d->Button3->click();
    });
    EXPECT_FALSE(a->waehle_formularausgabe());
}

TEST_F(AusgabewahlTest, FormDialogParameterButtonCallsTheProgram)
{
    int aufrufe = 0;
    // The parameter callback receives the form dialog itself. With the callback set, Button1
    // becomes visible, unlike in the test above.
    dialoge->druckerwahl_parameter = [&](QWidget *d) {
        EXPECT_NE(qobject_cast<TDWAHL *>(d), nullptr);
        ++aufrufe;
    };
    whenModal([&](QWidget *w) {
        auto *d = dialog<TDWAHL>(w);
        if (!d)
            return;
        EXPECT_TRUE(d->Button1->isVisibleTo(d));
        d->Button1->click();
        d->Button3->click();
    });
    a->waehle_formularausgabe();
    EXPECT_EQ(aufrufe, 1);
}

// ---------------------------------------------------------------- file exists

struct DateiFall {
    const char *name;
    const char *knopf; // "Anhaengen", "Ersetzen", "Abbruch"
    bool geoeffnet;
    const char *inhalt;
};

// Appending keeps the old line before the new one. Replacing leaves only the new line. Abbruch
// fails the open and leaves the old line untouched.
const DateiFall kDateiFaelle[] = {
    {"Anhaengen", "Anhaengen", true, "alt\r\nneu\r\n"},
    {"Ersetzen", "Ersetzen", true, "neu\r\n"},
    {"Abbruch", "Abbruch", false, "alt\r\n"},
};

class DateiVorhandenTest : public AusgabewahlTest, public ::testing::WithParamInterface<DateiFall> {};

TEST_P(DateiVorhandenTest, AnswerDecidesHowTheFileIsWritten)
{
    const DateiFall &f = GetParam();
    const QString pfad = datei("ausgabe.txt");
    {
        QFile alt(pfad);
        ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
        alt.write("alt\r\n");
    }
    a->drucker[8].setzeAusgabedatei(pfad.toLatin1());
    // With the device question off, the file-exists dialog is the only modal window.
    a->ausgabe_fragen = false;
    a->setze_abbruchfenster(false);
    a->ausgabeziel = 8;
    a->zorviwahl = 8;
    whenModal([&](QWidget *w) {
        auto *d = dialog<TDATEIVOR>(w);
        if (!d)
            return;
        EXPECT_EQ(d->windowTitle(), QString("Achtung ..."));
        const QByteArray k = f.knopf;
        (k == "Anhaengen" ? d->Anhaengen : k == "Ersetzen" ? d->Ersetzen : static_cast<QPushButton *>(d->Abbruch))
            ->click();
    });
    ASSERT_EQ(a->open_drucker(), f.geoeffnet);
    if (f.geoeffnet) {
        a->druckeln("neu");
        // Page filling is turned off, so the file holds exactly the printed line.
        a->seite_auffuellen = false;
        EXPECT_TRUE(a->close_drucker());
    }
    EXPECT_EQ(lies(pfad), QByteArray(f.inhalt));
}

INSTANTIATE_TEST_SUITE_P(Faelle, DateiVorhandenTest, ::testing::ValuesIn(kDateiFaelle),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- abort window

TEST_F(AusgabewahlTest, AbortWindowStopsTheJobAndClosesWithIt)
{
    QWidget haupt;
    haupt.setGeometry(100, 100, 600, 400);
    haupt.show();
    // The abort window is placed against hauptform. TearDown clears it again.
    hauptform = &haupt;
    const QString port = datei("lpt4.prn");
    a->ausgabe_fragen = false;
    a->ausgabeziel = 4;
    a->zorviwahl = 4;
    ASSERT_TRUE(a->open_drucker());
    // open_drucker itself opened the abort window.
    TABBRUCHF *f = dialoge->abbruchfenster();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowTitle(), QString("Drucken ..."));
    EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(f->Text->text(), QString("Sie können den Ausdruck mit dem Knopf abbrechen ..."));
    // The window sits below the point one window-height above the main window's centre.
    EXPECT_GT(f->y(), haupt.frameGeometry().center().y() - f->height());

    a->druckeln("vorher");
    f->Button1->click();
    // The click sets DruckError to 255 and hides the window. The later "nachher" line is not
    // written.
    EXPECT_EQ(a->DruckError, 255);
    EXPECT_FALSE(f->isVisible());
    a->druckeln("nachher");
    a->close_drucker();
    // close_drucker removes the abort window.
    EXPECT_EQ(dialoge->abbruchfenster(), nullptr);
    const QByteArray daten = lies(port);
    EXPECT_TRUE(daten.contains("vorher"));
    EXPECT_FALSE(daten.contains("nachher"));
}

TEST_F(AusgabewahlTest, AbortWindowIsPlacedBelowTheCentreAndRight)
{
    QWidget haupt;
    haupt.setGeometry(100, 100, 600, 400);
    haupt.show();
    auto *f = new TABBRUCHF(&haupt);
    f->Zentrieren();
    const QPoint mitte = f->pos();
    f->zeigen();
    // zeigen moves the centred window 30 pixels right and down by its own height.
    EXPECT_EQ(f->pos(), mitte + QPoint(30, f->height()));
    delete f;
}

} // namespace
