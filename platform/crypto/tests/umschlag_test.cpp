/*
 * Checks PKCS#7 enveloped data against the openssl tool in both directions: our envelope is opened
 * by openssl cms, openssl's 3DES envelope is opened by our private-key path, the content key alone
 * opens an envelope to any recipient, and each failure returns its own code. Two RSA certificates
 * with keyEncipherment are made once per suite in a shared temporary folder.
 */
#include "platform/crypto/umschlag.h"
#include "platform/crypto/tests/testpki.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace platform::crypto;

namespace {

class Umschlag : public ::testing::Test {
protected:
    // Runs once before the fixture's tests; if openssl fails, zertPem stays empty, which the first
    // test asserts on.
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        finanzamt = testpki::erzeuge(dir->path(), "finanzamt", "Testfinanzamt", "keyEncipherment");
        fremd = testpki::erzeuge(dir->path(), "fremd", "Unbeteiligt", "keyEncipherment");
    }
    // Deleting the QTemporaryDir removes the folder with all certificates and envelopes written
    // into it.
    static void TearDownTestSuite() { delete dir; }

    static Zertifikat zert(const testpki::TestZertifikat &t) { return Zertifikat::ausPem(testpki::lies(t.zertPem)); }
    static PrivaterSchluessel key(const testpki::TestZertifikat &t)
    {
        // The test keys are PEM; go through the openssl tool to DER.
        auto e = testpki::openssl({"pkey", "-in", t.schluesselPem, "-outform", "DER"});
        // With -outform DER the key arrives as bytes on standard output.
        return PrivaterSchluessel::ausDer(e.out);
    }

    static QTemporaryDir *dir;
    static testpki::TestZertifikat finanzamt, fremd;
};
QTemporaryDir *Umschlag::dir = nullptr;
testpki::TestZertifikat Umschlag::finanzamt, Umschlag::fremd;

} // namespace

TEST_F(Umschlag, OpensslCmsDecryptsWhatWeEnvelope)
{
    ASSERT_FALSE(finanzamt.zertPem.isEmpty());
    QByteArray k, iv;
    ASSERT_TRUE(erzeuge_des3_schluessel(k, iv));
    const QByteArray klar = QByteArray("Nutzdaten äöü \x01\xff").repeated(100);
    QByteArray der;
    ASSERT_EQ(verschluessele_umschlag(klar, k, iv, {zert(finanzamt)}, der), Fehler::Keiner);
    ASSERT_TRUE(testpki::schreibe(dir->filePath("env.der"), der));
    const auto e = testpki::openssl({"cms", "-decrypt", "-inform", "DER", "-in", dir->filePath("env.der"),
                                     "-recip", finanzamt.zertPem, "-inkey", finanzamt.schluesselPem});
    ASSERT_EQ(e.exitCode, 0) << e.err.constData();
    EXPECT_EQ(e.out, klar);
    // The content algorithm is des-ede3-cbc with our IV.
    const auto asn = testpki::openssl({"asn1parse", "-inform", "DER", "-in", dir->filePath("env.der")});
    EXPECT_TRUE(asn.out.contains("des-ede3-cbc")) << asn.out.constData();
    // asn1parse prints octet strings as upper-case hex, so the IV must appear as the algorithm
    // parameter.
    EXPECT_TRUE(asn.out.contains(iv.toHex().toUpper())) << asn.out.constData();
}

TEST_F(Umschlag, SessionKeyDecryptsAnEnvelopeToAnUnrelatedCertificate)
{
    QByteArray k, iv;
    ASSERT_TRUE(erzeuge_des3_schluessel(k, iv));
    QByteArray der, klar;
    ASSERT_EQ(verschluessele_umschlag("Antwort der Finanzverwaltung", k, iv, {zert(fremd)}, der), Fehler::Keiner);
    ASSERT_EQ(entschluessele_mit_inhaltsschluessel(der, k, klar), Fehler::Keiner);
    EXPECT_EQ(klar, "Antwort der Finanzverwaltung");

    QByteArray k2, iv2;
    ASSERT_TRUE(erzeuge_des3_schluessel(k2, iv2));
    // With another random key the test expects a failure code, and the output is left empty.
    EXPECT_NE(entschluessele_mit_inhaltsschluessel(der, k2, klar), Fehler::Keiner);
    EXPECT_TRUE(klar.isEmpty());
}

TEST_F(Umschlag, PrivateKeyDecryptsAnEnvelopeMadeByOpensslCms)
{
    const QByteArray klar = "verschlüsselt an das Transportzertifikat";
    ASSERT_TRUE(testpki::schreibe(dir->filePath("klar.txt"), klar));
    // -des3 selects the content algorithm our code reads, and -binary keeps the input bytes
    // unchanged.
    const auto e = testpki::openssl({"cms", "-encrypt", "-des3", "-binary", "-outform", "DER", "-in",
                                     dir->filePath("klar.txt"), fremd.zertPem});
    ASSERT_EQ(e.exitCode, 0) << e.err.constData();
    QByteArray out;
    EXPECT_EQ(entschluessele_mit_privatschluessel(e.out, zert(fremd), key(fremd), out), Fehler::Keiner);
    EXPECT_EQ(out, klar);
    // The wrong key cannot unwrap the content key.
    EXPECT_EQ(entschluessele_mit_privatschluessel(e.out, zert(finanzamt), key(finanzamt), out),
              Fehler::SchluesselEntschluesselung);
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(Umschlag, FailuresHaveTheirCodes)
{
    QByteArray k, iv, der, out;
    ASSERT_TRUE(erzeuge_des3_schluessel(k, iv));
    EXPECT_EQ(verschluessele_umschlag("x", k, iv, {}, der), Fehler::KeineEmpfaenger);
    // A 16-byte key fails the length check before any encryption is attempted.
    EXPECT_EQ(verschluessele_umschlag("x", k.left(16), iv, {zert(fremd)}, der), Fehler::Verschluesselung);
    EXPECT_EQ(entschluessele_mit_inhaltsschluessel("kein pkcs7", k, out), Fehler::UngueltigesFormat);
    // AES content (what openssl cms chooses by default) is not ours to read.
    ASSERT_TRUE(testpki::schreibe(dir->filePath("a.txt"), "x"));
    const auto e = testpki::openssl({"cms", "-encrypt", "-aes256", "-binary", "-outform", "DER", "-in",
                                     dir->filePath("a.txt"), fremd.zertPem});
    ASSERT_EQ(e.exitCode, 0);
    // Only des-ede3-cbc content is accepted, so AES-256 gives NichtUnterstuetzt.
    EXPECT_EQ(entschluessele_mit_inhaltsschluessel(e.out, k, out), Fehler::NichtUnterstuetzt);
}

TEST(Des3Schluessel, FreshKeyAndIvEachTime)
{
    QByteArray k1, iv1, k2, iv2;
    ASSERT_TRUE(erzeuge_des3_schluessel(k1, iv1));
    ASSERT_TRUE(erzeuge_des3_schluessel(k2, iv2));
    // 24 bytes is the three-key 3DES key length, and 8 bytes is the DES block size used as IV.
    EXPECT_EQ(k1.size(), 24);
    EXPECT_EQ(iv1.size(), 8);
    EXPECT_NE(k1, k2);
    EXPECT_NE(iv1, iv2);
}
