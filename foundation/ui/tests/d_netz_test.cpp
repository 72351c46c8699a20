/*
 * Drives netz_konfliktdialog, which runs a check callback while a modal dialog is shown, through
 * each way it can end: the check succeeding, Abbrechen, Escape, the close box, the wait bound, and
 * an exception from the check. The NetzDialog fixture saves the globals lock_pruefintervall_ms,
 * lock_wartezeit_max_ms and hauptform, sets test values, and restores the saved values in
 * TearDown. Tests that act on the open dialog pass whenModal a callback that receives the modal
 * widget. A ten-second timer closes any dialog still open, so a stuck test fails instead of
 * hanging.
 */
#include "foundation/ui/d_netz.h"

#include "foundation/netzwerk.h"
#include "foundation/ui/fnix_ui.h"
#include "foundation/ui/tests/qt_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace foundation;
using testsupport::sendKey;
using testsupport::whenModal;

// Registered during static initialisation, before any test runs; Google Test takes ownership of
// the environment object.
static ::testing::Environment *const kQtEnv = ::testing::AddGlobalTestEnvironment(new testsupport::QtAppEnvironment);

namespace {

const QString kText = QStringLiteral(
    "Der gewünschte Datensatz bzw. die gewünschte Funktion wird derzeit durch einen anderen "
    "Netzwerk-Benutzer blockiert. Warten Sie, bis diese Meldung verschwindet oder drücken Sie Abbruch!");

class NetzDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        intervall_ = lock_pruefintervall_ms;
        wartezeit_ = lock_wartezeit_max_ms;
        hauptform_ = hauptform;
        // The 20 ms interval keeps checks frequent, and the one-minute bound is long enough that
        // only WaitBoundEndsWithFalse, which lowers it, ends by the bound.
        lock_pruefintervall_ms = 20;
        lock_wartezeit_max_ms = 60 * 1000;
        hauptform = nullptr;
        // A dialog that does not end by itself is closed here, so that a
        // failing test does not hang.
        notbremse_ = std::make_unique<QTimer>();
        notbremse_->setSingleShot(true);
        QObject::connect(notbremse_.get(), &QTimer::timeout, [this] {
            // Marks the test as hung, so TearDown still reports it even though closing the dialog
            // lets the call return.
            haengt_ = true;
            if (QWidget *m = QApplication::activeModalWidget())
                m->close();
        });
        notbremse_->start(10000);
    }

    void TearDown() override
    {
        // The timer is destroyed before haengt_ is checked, so its lambda, which captures this,
        // can no longer fire afterwards.
        notbremse_.reset();
        EXPECT_FALSE(haengt_) << "the dialog did not end";
        lock_pruefintervall_ms = intervall_;
        lock_wartezeit_max_ms = wartezeit_;
        hauptform = hauptform_;
    }

    // Matches the caption with its mnemonic ampersand; returns nullptr when no push button has
    // that text.
    static QPushButton *abbrechen(QWidget *dialog)
    {
        for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
            if (b->text() == QStringLiteral("&Abbrechen"))
                return b;
        }
        return nullptr;
    }

private:
    int intervall_ = 0;
    int wartezeit_ = 0;
    QWidget *hauptform_ = nullptr;
    std::unique_ptr<QTimer> notbremse_;
    bool haengt_ = false;
};

TEST_F(NetzDialog, ClosesWithTrueOnceTheCheckSucceeds)
{
    int runden = 0;
    bool offenWaehrendDerPruefung = true;
    // The check returns false on its first call and true on its second, so the dialog must call it
    // again and then stop after that success.
    const bool ok = netz_konfliktdialog([&] {
        QWidget *m = QApplication::activeModalWidget();
        offenWaehrendDerPruefung = offenWaehrendDerPruefung && m && m->isVisible();
        return ++runden >= 2;
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(offenWaehrendDerPruefung);
    EXPECT_EQ(runden, 2) << "the check is not run again once it succeeded";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(NetzDialog, ShowsCaptionTextAndButton)
{
    QString titel, text, knopf;
    int knopfTag = 0;
    whenModal([&](QWidget *m) {
        titel = m->windowTitle();
        for (QLabel *l : m->findChildren<QLabel *>()) {
            if (l->isVisibleTo(m) && !l->text().isEmpty())
                text = l->text();
        }
        if (auto *b = m->findChild<TButton *>()) {
            knopf = b->text();
            knopfTag = b->property("tag").toInt();
        }
        m->close();
    });
    // The check never succeeds, so only the close in the callback can end the call, and closing
    // must give false.
    EXPECT_FALSE(netz_konfliktdialog([] { return false; }));
    EXPECT_EQ(titel, QStringLiteral("Netzwerk-Konflikt"));
    EXPECT_EQ(text, kText);
    EXPECT_EQ(knopf, QStringLiteral("&Abbrechen"));
    EXPECT_EQ(knopfTag, 1);
}

TEST_F(NetzDialog, AbbrechenGivesFalse)
{
    bool gefunden = false;
    whenModal([&](QWidget *m) {
        QPushButton *b = abbrechen(m);
        gefunden = b != nullptr;
        if (b)
            b->click();
    });
    EXPECT_FALSE(netz_konfliktdialog([] { return false; }));
    EXPECT_TRUE(gefunden);
}

TEST_F(NetzDialog, EscapeGivesFalse)
{
    whenModal([](QWidget *m) { sendKey(m, Qt::Key_Escape); });
    EXPECT_FALSE(netz_konfliktdialog([] { return false; }));
}

TEST_F(NetzDialog, CloseBoxGivesFalse)
{
    whenModal([](QWidget *m) { m->close(); });
    EXPECT_FALSE(netz_konfliktdialog([] { return false; }));
}

TEST_F(NetzDialog, WaitBoundEndsWithFalse)
{
    // With a 150 ms bound and a 20 ms interval the check has time to run before the dialog gives
    // up with false.
    lock_wartezeit_max_ms = 150;
    bool geprueft = false;
    const bool ok = netz_konfliktdialog([&] {
        geprueft = true;
        return false;
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(geprueft);
}

TEST_F(NetzDialog, ErrorOfTheCheckClosesAndIsThrownAgain)
{
    EXPECT_THROW(netz_konfliktdialog([]() -> bool { throw std::runtime_error("Sperrdatei"); }),
                 std::runtime_error);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(NetzDialog, CentredOverTheMainWindow)
{
    QWidget haupt;
    haupt.setGeometry(100, 80, 900, 700);
    haupt.show();
    hauptform = &haupt;
    QPoint mitte, besitzer;
    QPointer<QWidget> eltern;
    whenModal([&](QWidget *m) {
        mitte = m->frameGeometry().center();
        besitzer = haupt.frameGeometry().center();
        eltern = m->parentWidget();
        m->close();
    });
    EXPECT_FALSE(netz_konfliktdialog([] { return false; }));
    EXPECT_EQ(eltern.data(), &haupt);
    // Allows up to 4 pixels of summed x and y difference between the two frame centres.
    EXPECT_LE((mitte - besitzer).manhattanLength(), 4);
}

} // namespace
