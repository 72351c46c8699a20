#include "elster/core/zertifikate.h"

#include "platform/crypto/tests/testpki.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace elster;
namespace cr = platform::crypto;

TEST(Finanzamtzertifikat, NameByYearAtProgramStart)
{
    EXPECT_EQ(finanzamt_zertifikat_name(2009), "finanz.cer");
    EXPECT_EQ(finanzamt_zertifikat_name(2010), "finanz2.cer");
    EXPECT_EQ(finanzamt_zertifikat_name(2026), "finanz2.cer");
}

TEST(Finanzamtzertifikat, FileInKonf1IsMovedIntoTheWorkingFolder)
{
    QTemporaryDir dir;
    AufzeichnendesProtokoll protokoll;
    EXPECT_FALSE(pruefe_finanzamt_zertifikat(dir.path(), "Finanz2.cer", protokoll));
    const QString erwartet = "Zertifikatsdatei " + dir.path() + "/elsterlink/finanz2.cer nicht vorhanden!";
    EXPECT_EQ(protokoll.zeilen, QStringList{erwartet});
    EXPECT_EQ(protokoll.boxen, QStringList{erwartet});

    testpki::schreibe(dir.filePath("finanz2.cer"), "MIIB");
    protokoll.zeilen.clear();
    EXPECT_TRUE(pruefe_finanzamt_zertifikat(dir.path() + "/", "finanz2.cer", protokoll));
    EXPECT_TRUE(protokoll.zeilen.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("finanz2.cer")));
    EXPECT_EQ(testpki::lies(dir.filePath("elsterlink/finanz2.cer")), "MIIB");
}

TEST(Zertifikatswahl, RowsUsageTextsAndLookupByChosenName)
{
    QTemporaryDir dir;
    // Store order is file-name order: the encryption certificate comes first.
    testpki::erzeuge(dir.path(), "a_verschl", "Erika Muster", "keyEncipherment");
    testpki::erzeuge(dir.path(), "b_sig", "Erika Muster", "digitalSignature,nonRepudiation", "0x01FF");
    testpki::erzeuge(dir.path(), "c_sig2", "Erika Muster", "digitalSignature");
    QFile::remove(dir.filePath("c_sig2.key"));
    ZertifikatsWahl wahl{cr::ZertifikatsSpeicher(dir.path())};
    wahl.laden();

    const QList<ZertifikatZeile> zeilen = wahl.zeilen();
    ASSERT_EQ(zeilen.size(), 2);
    EXPECT_EQ(zeilen[0].id, "01 FF");
    EXPECT_EQ(zeilen[0].ausgegebenFuer, "Erika Muster");
    EXPECT_EQ(zeilen[0].ausgegebenVon, "Erika Muster");
    EXPECT_EQ(zeilen[0].privateKey, "Ja");
    EXPECT_EQ(zeilen[1].privateKey, "Nein");

    EXPECT_FALSE(wahl.suche_windows_zertifikat(true)); // nothing chosen yet
    // Whichever of the two the user chose, the signature takes the first.
    wahl.setzeGewaehltenName(zeilen[1].ausgegebenFuer);
    auto sig = wahl.suche_windows_zertifikat(true);
    ASSERT_TRUE(sig);
    EXPECT_TRUE(sig->datei.endsWith("b_sig.pem"));
    // The signature gets PEM key and certificate of that entry.
    const auto material = signaturschluessel_aus_speicher(wahl);
    ASSERT_TRUE(material);
    EXPECT_TRUE(material->zertifikatPem.startsWith("-----BEGIN CERTIFICATE-----"));
    EXPECT_TRUE(material->schluesselPem.startsWith("-----BEGIN PRIVATE KEY-----"));
    EXPECT_EQ(cr::Zertifikat::ausPem(material->zertifikatPem).der(), sig->zertifikat.der());
    auto enc = wahl.suche_windows_zertifikat(false);
    ASSERT_TRUE(enc);
    EXPECT_TRUE(enc->datei.endsWith("a_verschl.pem"));

    EXPECT_EQ(verwendung_text(std::nullopt), "");
    EXPECT_EQ(verwendung_text(cr::DigitaleSignatur | cr::NonRepudiation), "Digitale Signatur, Non-repudiation");
    EXPECT_EQ(verwendung_text(cr::DecipherOnly | cr::KeyTransport | cr::CrlSigning),
              "Key Transport, CRL Signing, Decipher only");
}

TEST(Zertifikatswahl, WrongPkcs12PasswordGivesThePasswordHint)
{
    QTemporaryDir dir, tmp;
    const auto t = testpki::erzeuge(tmp.path(), "sig", "Erika Muster", "digitalSignature");
    ASSERT_EQ(testpki::openssl({"pkcs12", "-export", "-in", t.zertPem, "-inkey", t.schluesselPem, "-out",
                                dir.filePath("signatur.pfx"), "-passout", "pass:richtig"})
                  .exitCode,
              0);
    ZertifikatsWahl wahl{cr::ZertifikatsSpeicher(dir.path())};
    wahl.laden([](const QString &) { return QByteArray("falsch"); });
    EXPECT_TRUE(wahl.zeilen().isEmpty());
    EXPECT_EQ(wahl.fehlermeldungen(),
              QStringList{"signatur.pfx: Fehler beim Lesen Signatur. (eventuell falsches/fehlendes Passwort)"});
    wahl.laden([](const QString &) { return QByteArray("richtig"); });
    EXPECT_EQ(wahl.zeilen().size(), 1);
    EXPECT_TRUE(wahl.fehlermeldungen().isEmpty());
}
