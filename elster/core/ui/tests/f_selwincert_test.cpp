/*
 * Widget tests for the certificate dialog over a temporary store made by testpki, with UI messages
 * captured by a RecordingUi. The first test holds an encryption-only certificate and a signature
 * certificate. It checks that only the latter is listed, that OK without a selection shows a hint,
 * and that OK takes the name. The second test holds only the encryption certificate and checks the
 * warning and the disabled OK.
 */
#include "elster/core/ui/f_selwincert.h"

#include "foundation/ui.h"
#include "platform/crypto/tests/testpki.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

using namespace elster;
namespace cr = platform::crypto;

TEST(TfSelWinCertTest, ListsSignatureCertificatesAndKeepsTheChosenName)
{
    QTemporaryDir dir;
    testpki::erzeuge(dir.path(), "a_enc", "Nur Verschluesselung", "keyEncipherment");
    testpki::erzeuge(dir.path(), "b_sig", "Erika Muster", "digitalSignature,nonRepudiation", "0x0102");
    ZertifikatsWahl wahl{cr::ZertifikatsSpeicher(dir.path())};
    foundation::RecordingUi ui;
    foundation::ScopedUi scope(ui);

    TfSelWinCert *dlg = erzeuge_zertifikatswahl(nullptr, wahl);
    EXPECT_EQ(dlg->windowTitle(), "Auswahl Zertifikat für ELSTER");
    ASSERT_EQ(dlg->lvCerificates->topLevelItemCount(), 1);
    const QTreeWidgetItem *row = dlg->lvCerificates->topLevelItem(0);
    // The serial given as 0x0102 appears as its bytes in hex, separated by a space.
    EXPECT_EQ(row->text(0), "01 02");
    EXPECT_EQ(row->text(1), "Erika Muster");
    EXPECT_EQ(row->text(5), "Ja");
    EXPECT_EQ(dlg->lvCerificates->headerItem()->text(3), "gültig ab");
    EXPECT_EQ(dlg->dlbPrivateKey->text(), "verfügbar");
    EXPECT_EQ(dlg->dlbUsage->text(), "Digitale Signatur, Non-repudiation");

    // OK without a selection keeps the dialog open with a hint.
    dlg->lvCerificates->clearSelection();
    EXPECT_EQ(dlg->dlbUsage->text(), "None");
    dlg->btnOK->click();
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    ASSERT_EQ(ui.events.size(), 1);
    EXPECT_TRUE(ui.events[0].endsWith("Markieren Sie erst eine Signatur aus, ehe Sie OK drücken!"));

    dlg->lvCerificates->setCurrentItem(dlg->lvCerificates->topLevelItem(0));
    // exec blocks, so the click is queued to run inside the dialog's event loop.
    QTimer::singleShot(0, dlg->btnOK, &QPushButton::click);
    EXPECT_TRUE(waehle_zertifikat(nullptr, dlg));
    EXPECT_EQ(wahl.gewaehlterName(), "Erika Muster");
    gib_zertifikatswahl_frei(dlg);
    EXPECT_EQ(dlg, nullptr);
}

TEST(TfSelWinCertTest, EmptyStoreTellsTheUserAndDisablesOk)
{
    QTemporaryDir dir;
    testpki::erzeuge(dir.path(), "a_enc", "Nur Verschluesselung", "keyEncipherment");
    ZertifikatsWahl wahl{cr::ZertifikatsSpeicher(dir.path())};
    foundation::RecordingUi ui;
    foundation::ScopedUi scope(ui);
    TfSelWinCert *dlg = erzeuge_zertifikatswahl(nullptr, wahl);
    EXPECT_EQ(dlg->lvCerificates->topLevelItemCount(), 0);
    // The 1 ms warning timer fires inside exec first; the reject after 50 ms then ends the loop.
    QTimer::singleShot(50, dlg, &QDialog::reject);
    EXPECT_FALSE(waehle_zertifikat(nullptr, dlg));
    EXPECT_FALSE(dlg->btnOK->isEnabled());
    ASSERT_EQ(ui.events.size(), 1);
    EXPECT_TRUE(ui.events[0].contains("Sie haben keine Signatur-Zertifikate installiert.\n"
                                      "Nutzen Sie gegebenenfalls die Signaturdatei von Elster.\n"
                                      "Signierte Übergabe der Daten an Elster nicht möglich!"));
    EXPECT_TRUE(wahl.gewaehlterName().isEmpty());
    gib_zertifikatswahl_frei(dlg);
}
