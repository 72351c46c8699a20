/*
 * Checks the certificate store over a folder with three files (a PEM signature certificate with
 * its key in a sibling .key file, a password-protected PKCS#12 encryption certificate with the
 * same name, and a keyless certificate without key usage), as well as PKCS#12 password errors, the
 * default folder under XDG_DATA_HOME, self-signed certificate creation and private file writing.
 */
#include "platform/crypto/pkcs12.h"
#include "platform/crypto/private_datei.h"
#include "platform/crypto/selbstsigniert.h"
#include "platform/crypto/zertifikatsspeicher.h"
#include "platform/crypto/tests/testpki.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

using namespace platform::crypto;

namespace {

class Speicher : public ::testing::Test {
protected:
    // Runs before each test, so every test gets fresh folders and files.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The helper files go into tmp so that only the .p12 and the copied .crt, besides the
        // signature pair, land in the folder the store reads.
        tmp.reset(new QTemporaryDir);
        // Signature certificate as PEM with its key in a sibling .key file.
        sig = testpki::erzeuge(dir.path(), "a_signatur", "Max Muster", "digitalSignature,nonRepudiation", "0x0A1B");
        ASSERT_FALSE(sig.zertPem.isEmpty());
        // Encryption certificate of the same name in a PKCS#12 file with a password.
        const auto enc = testpki::erzeuge(tmp->path(), "enc", "Max Muster", "keyEncipherment,dataEncipherment");
        const auto e = testpki::openssl({"pkcs12", "-export", "-in", enc.zertPem, "-inkey", enc.schluesselPem,
                                         "-out", dir.filePath("b_verschl.p12"), "-passout", "pass:geheim"});
        ASSERT_EQ(e.exitCode, 0) << e.err.constData();
        // A certificate without a key usage extension and without a key.
        const auto ohne = testpki::erzeuge(tmp->path(), "ohne", "Ohne Verwendung");
        QFile::copy(ohne.zertPem, dir.filePath("c_ohne.crt"));
    }

    QTemporaryDir dir;
    std::unique_ptr<QTemporaryDir> tmp;
    testpki::TestZertifikat sig;
};

} // namespace

TEST_F(Speicher, FindsByNameFingerprintAndKeyUsage)
{
    ZertifikatsSpeicher s(dir.path());
    QStringList gefragt;
    // The callback is asked for a password per file that needs one, and the test expects this to
    // be the .p12 file alone.
    s.laden([&](const QString &datei) {
        gefragt << QFileInfo(datei).fileName();
        return QByteArray("geheim");
    });
    EXPECT_EQ(gefragt, QStringList{"b_verschl.p12"});
    ASSERT_EQ(s.eintraege().size(), 3);
    EXPECT_TRUE(s.fehler().isEmpty());

    // By name with the digital signature bit set / not set: the two "Max Muster".
    auto signatur = s.sucheName("Max Muster", true);
    ASSERT_TRUE(signatur);
    EXPECT_TRUE(signatur->datei.endsWith("a_signatur.pem"));
    EXPECT_TRUE(signatur->hatPrivatenSchluessel());
    EXPECT_EQ(signatur->zertifikat.seriennummerText(), "0A 1B");
    auto verschl = s.sucheName("Max Muster", false);
    ASSERT_TRUE(verschl);
    EXPECT_TRUE(verschl->datei.endsWith("b_verschl.p12"));
    EXPECT_TRUE(verschl->hatPrivatenSchluessel());
    EXPECT_TRUE(verschl->schluessel.passtZu(verschl->zertifikat));
    // A certificate without key usage never matches a wanted usage.
    EXPECT_FALSE(s.sucheName("Ohne Verwendung", false));
    // Without a second argument the certificate without key usage is found.
    auto ohne = s.sucheName("Ohne Verwendung");
    ASSERT_TRUE(ohne);
    EXPECT_FALSE(ohne->hatPrivatenSchluessel());
    EXPECT_FALSE(ohne->zertifikat.schluesselverwendung());
    EXPECT_EQ(ohne->zertifikat.ausgestelltFuer(), "Ohne Verwendung");
    EXPECT_FALSE(s.sucheName("max muster")); // exact comparison

    // By fingerprint, as the openssl tool prints it (colons, upper case).
    const auto fp = testpki::openssl({"x509", "-in", sig.zertPem, "-noout", "-fingerprint", "-sha256"});
    // openssl prints "sha256 Fingerprint=" followed by colon-separated hex; the text after '=' is
    // lower-cased to show the search still matches.
    const QString hex = QString::fromLatin1(fp.out.trimmed()).section('=', 1);
    auto perFp = s.sucheFingerabdruck(hex.toLower());
    ASSERT_TRUE(perFp);
    EXPECT_TRUE(perFp->datei.endsWith("a_signatur.pem"));
    // A SHA-1 fingerprint finds the same entry.
    EXPECT_TRUE(s.sucheFingerabdruck(signatur->zertifikat.fingerabdruckSha1()));
    EXPECT_FALSE(s.sucheFingerabdruck("00"));

    const auto signierer = s.mitVerwendung(DigitaleSignatur);
    ASSERT_EQ(signierer.size(), 1);
    // The signature certificate was made with nonRepudiation, so that bit is set in its usage
    // mask.
    EXPECT_EQ(*signierer[0].zertifikat.schluesselverwendung() & NonRepudiation, unsigned(NonRepudiation));
    // Both bits together match only the encryption certificate.
    EXPECT_EQ(s.mitVerwendung(KeyTransport | DataEncipherment).size(), 1);
}

TEST_F(Speicher, WrongOrMissingPkcs12PasswordIsReportedNotListed)
{
    // A wrong and an empty password give the same result.
    for (const QByteArray &pw : {QByteArray("falsch"), QByteArray()}) {
        ZertifikatsSpeicher s(dir.path());
        s.laden([&](const QString &) { return pw; });
        // The other two files are still listed; only the PKCS#12 file is reported as a failure.
        EXPECT_EQ(s.eintraege().size(), 2);
        ASSERT_EQ(s.fehler().size(), 1);
        EXPECT_EQ(s.fehler()[0].fehler, Fehler::Pkcs12Passwort);
        EXPECT_EQ(code(s.fehler()[0].fehler), 7955);
    }
    Pkcs12Inhalt inhalt;
    EXPECT_EQ(lade_pkcs12(testpki::lies(dir.filePath("b_verschl.p12")), "falsch", inhalt), Fehler::Pkcs12Passwort);
    // Data that is not PKCS#12 at all is also reported as Pkcs12Passwort.
    EXPECT_EQ(lade_pkcs12("kein pkcs12", "geheim", inhalt), Fehler::Pkcs12Passwort);
    EXPECT_EQ(lade_pkcs12(testpki::lies(dir.filePath("b_verschl.p12")), "geheim", inhalt), Fehler::Keiner);
}

TEST_F(Speicher, DefaultFolderFollowsXdgDataHome)
{
    // The old value is saved so that it can be put back at the end.
    const QByteArray alt = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/tmp/xdg");
    EXPECT_EQ(ZertifikatsSpeicher::standardOrdner(), "/tmp/xdg/elsterlink/zertifikate");
    qunsetenv("XDG_DATA_HOME");
    EXPECT_TRUE(ZertifikatsSpeicher::standardOrdner().endsWith("/.local/share/elsterlink/zertifikate"));
    if (!alt.isEmpty())
        qputenv("XDG_DATA_HOME", alt);
}

TEST(SelbstSigniert, CertificateFieldsAndKeyRoundTrip)
{
    const PrivaterSchluessel k = PrivaterSchluessel::erzeugeRsa(2048);
    ASSERT_TRUE(k.gueltig());
    ZertifikatAntrag a;
    a.name = {{"C", "DE"}, {"O", "Handwerkssoftware"}, {"CN", "Transport"}};
    // The twelve ASCII bytes are taken as the serial's bytes, so the serial text is their hex
    // pairs separated by spaces.
    a.seriennummer = "202601021530";
    // UTC times make the comparison with the certificate's times exact.
    a.gueltigAb = QDateTime(QDate(2026, 1, 2), QTime(0, 0), Qt::UTC);
    a.gueltigBis = a.gueltigAb.addDays(365);
    const Zertifikat z = erzeuge_selbstsigniert(a, k);
    ASSERT_TRUE(z.gueltig());
    EXPECT_EQ(z.subjektName(), "Transport");
    EXPECT_EQ(z.ausgestelltVon(), "Transport");
    EXPECT_EQ(z.gueltigAb(), a.gueltigAb);
    EXPECT_EQ(z.gueltigBis(), a.gueltigAb.addDays(365));
    EXPECT_EQ(z.seriennummerText(), QString::fromLatin1(a.seriennummer.toHex(' ').toUpper()));
    EXPECT_TRUE(k.passtZu(z));
    EXPECT_EQ(Zertifikat::ausDer(z.der()).der(), z.der());
    const QByteArray der = k.derPkcs8();
    EXPECT_EQ(PrivaterSchluessel::ausDer(der).derPkcs8(), der);
    // The openssl tool accepts it as a self-signed certificate.
    QTemporaryDir dir;
    testpki::schreibe(dir.filePath("z.der"), z.der());
    const auto pem = testpki::openssl({"x509", "-inform", "DER", "-in", dir.filePath("z.der")});
    ASSERT_EQ(pem.exitCode, 0);
    testpki::schreibe(dir.filePath("z.pem"), pem.out);
    // The certificate is verified with itself as CA, and -no_check_time keeps the chosen validity
    // dates from mattering.
    const auto v = testpki::openssl({"verify", "-CAfile", dir.filePath("z.pem"), "-no_check_time",
                                     dir.filePath("z.pem")});
    EXPECT_EQ(v.exitCode, 0) << v.out.constData() << v.err.constData();
}

TEST(PrivateDatei, ModeIs0600WhateverTheUmask)
{
    QTemporaryDir dir;
    // With umask 0 nothing is masked, so any mode wider than 0600 would show; the file must still
    // be exactly 0600.
    const mode_t alt = ::umask(0);
    const QString pfad = dir.filePath("geheim.key");
    const bool ok = schreibe_private_datei(pfad, "inhalt");
    ::umask(alt);
    ASSERT_TRUE(ok);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(pfad).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(testpki::lies(pfad), "inhalt");
    // Replacing keeps the mode and leaves no temporary file behind.
    ASSERT_TRUE(schreibe_private_datei(pfad, "neu"));
    EXPECT_EQ(testpki::lies(pfad), "neu");
    // Only the target file remains in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    // The missing folder makes open fail with an error other than EEXIST, so the call returns
    // false at once.
    EXPECT_FALSE(schreibe_private_datei(dir.filePath("fehlt/x.key"), "x"));
}
