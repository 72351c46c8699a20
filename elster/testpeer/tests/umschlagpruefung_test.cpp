/*
 * Tests opening and producing encrypted envelope elements against keys generated once for the
 * whole test binary. The helpers build inputs the checker must accept or refuse: Base64 in
 * 64-character lines, gzip with a file name in its header, and PKCS#7 envelopes made by OpenSSL's
 * own encryptor rather than by verschluesseleAntwortElement.
 */
#include "elster/testpeer/umschlagpruefung.h"
#include "elster/testpeer/testpki.h"

#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <zlib.h>

using namespace elster::testpeer;

namespace {

const TestPki &pki()
{
    // Built on first use and shared by every test in the process.
    static const TestPki p = TestPki::erzeugen();
    return p;
}

QByteArray zeilen64(const QByteArray &der)
{
    const QByteArray b = der.toBase64();
    QByteArray r;
    // Uses the same line rule as the checker: a newline after each full 64-character line and none
    // after a shorter last line. For example, 130 characters become 64, a newline, 64, a newline,
    // then 2.
    for (qsizetype i = 0; i < b.size(); i += 64)
        r += b.mid(i, 64) + (b.size() - i >= 64 ? "\n" : "");
    return r;
}

// gzip through zlib with a file name in the header, as the peer must refuse.
QByteArray gzipMitName(const QByteArray &klar)
{
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    gz_header kopf{};
    char name[] = "_zip_stream.txt";
    kopf.name = reinterpret_cast<Bytef *>(name);
    // Setting a name in the gzip header sets its file-name flag, which gunzip refuses.
    deflateSetHeader(&z, &kopf);
    // Sized as deflateBound plus 64 bytes, and one Z_FINISH call then writes the stream.
    QByteArray aus(qsizetype(deflateBound(&z, uLong(klar.size()))) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(klar.constData()));
    z.avail_in = uInt(klar.size());
    z.next_out = reinterpret_cast<Bytef *>(aus.data());
    z.avail_out = uInt(aus.size());
    deflate(&z, Z_FINISH);
    aus.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return aus;
}

// OpenSSL's own PKCS#7 encryption (a random key of its choosing).
QByteArray pkcs7(const QByteArray &inhalt, const QByteArray &certDer)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(certDer.constData());
    X509 *cert = d2i_X509(nullptr, &p, long(certDer.size()));
    STACK_OF(X509) *empf = sk_X509_new_null();
    sk_X509_push(empf, cert);
    BIO *in = BIO_new_mem_buf(inhalt.constData(), int(inhalt.size()));
    // PKCS7_BINARY keeps the bytes unchanged instead of translating line endings.
    PKCS7 *p7 = PKCS7_encrypt(empf, in, EVP_des_ede3_cbc(), PKCS7_BINARY);
    unsigned char *out = nullptr;
    const int n = i2d_PKCS7(p7, &out);
    QByteArray der(reinterpret_cast<const char *>(out), n);
    OPENSSL_free(out);
    PKCS7_free(p7);
    BIO_free(in);
    sk_X509_pop_free(empf, X509_free);
    return der;
}

} // namespace

TEST(Umschlagpruefung, AnswerElementOpensWithTheRecipientKeyAndKeepsTheContentKey)
{
    // A 24-byte key, the size that oeffneElement requires for DES-EDE3.
    const QByteArray schluessel("abcdefghijklmnopqrstuvwx");
    const QByteArray klar(300, 'x');
    const QByteArray b64 = verschluesseleAntwortElement(klar, schluessel, pki().finanzamt.certDer);
    QString fehler;
    const Element e = oeffneElement(b64, pki().finanzamt.keyPem, fehler);
    EXPECT_TRUE(fehler.isEmpty()) << fehler.toStdString();
    EXPECT_EQ(e.inhaltsschluessel, schluessel);
    EXPECT_EQ(e.klartext, klar);
    // A different IV per element under the same key.
    EXPECT_NE(oeffneElement(verschluesseleAntwortElement(klar, schluessel, pki().finanzamt.certDer),
                            pki().finanzamt.keyPem, fehler).iv,
              e.iv);
}

TEST(Umschlagpruefung, ElementFaults)
{
    // Bytes named as an empty gzip member, wrapped by OpenSSL's encryptor. The checker must open
    // them without a finding.
    const QByteArray ohneName = pkcs7(QByteArray::fromHex("1f8b0800000000000003") + QByteArray::fromHex("0300") +
                                          QByteArray(8, '\0'),
                                      pki().finanzamt.certDer);
    struct Fall {
        const char *name;
        QByteArray text;
        const char *fehler; // "" none, "*" any (RSA may reject implicitly)
    };
    // The kein gzip case encrypts plain <a/>, which is shorter than the 18 bytes gunzip needs. The
    // fremder Empfänger case is encrypted to the signer, so unwrapping it with the tax office key
    // may fail or yield a wrong key, and any finding counts. toBase64 writes one unbroken line
    // longer than 64 characters, which fails the line check.
    const Fall faelle[] = {
        {"leeres gzip", zeilen64(ohneName), ""},
        {"gzip mit Dateiname", zeilen64(pkcs7(gzipMitName("<a/>"), pki().finanzamt.certDer)),
         "gzip mit Dateiname oder Kommentar"},
        {"kein gzip", zeilen64(pkcs7("<a/>", pki().finanzamt.certDer)), "kein gzip"},
        {"fremder Empfänger", zeilen64(pkcs7(gzipMitName("<a/>"), pki().signierer.certDer)),
         "*"},
        {"76er Zeilen", ohneName.toBase64(QByteArray::Base64Encoding), "Base64 nicht in Zeilen"},
        {"kein PKCS#7", zeilen64("hallo"), "kein PKCS#7"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        QString fehler;
        oeffneElement(f.text, pki().finanzamt.keyPem, fehler);
        // Findings are compared by prefix, so kein PKCS#7 matches the full text kein PKCS#7
        // EnvelopedData.
        if (QByteArray(f.fehler) == "*")
            EXPECT_FALSE(fehler.isEmpty());
        else if (*f.fehler)
            EXPECT_TRUE(fehler.startsWith(QString::fromUtf8(f.fehler))) << fehler.toStdString();
        else
            EXPECT_TRUE(fehler.isEmpty()) << fehler.toStdString();
    }
}
