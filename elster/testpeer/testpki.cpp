/*
 * Generates throwaway RSA key pairs with self-signed certificates and packs a key and certificate
 * into PKCS#12, all in memory through OpenSSL. erzeugeSchluessel makes one pair and returns it as
 * a PEM key, a PEM certificate and a DER certificate. erzeugePkcs12 reads those PEM texts back and
 * wraps them, and TestPki::erzeugen runs both for the tax office and the signer. Each OpenSSL
 * handle sits in a unique_ptr with its free function, and a failed checked step throws
 * std::runtime_error through pruefe.
 */
#include "elster/testpeer/testpki.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

namespace elster::testpeer {

namespace {

// Binds an OpenSSL free function into a deleter type, so unique_ptr releases each handle on every
// exit path, including the throws from pruefe.
template <typename T, void (*F)(T *)>
struct Deleter {
    void operator()(T *p) const { F(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

void pruefe(bool ok, const char *was)
{
    if (!ok)
        throw std::runtime_error(std::string("Test-PKI: ") + was);
}

// Copies what has been written into a memory BIO. The QByteArray keeps its own copy, so the BIO
// may be freed afterwards.
QByteArray bioInhalt(BIO *bio)
{
    char *data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    return QByteArray(data, len);
}

// Returns an empty Key when the PEM does not parse. Callers must check it, as erzeugePkcs12 does.
Key ladeKey(const QByteArray &pem)
{
    Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    return Key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

Cert ladeCert(const QByteArray &pem)
{
    Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    return Cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

} // namespace

TestSchluessel erzeugeSchluessel(const char *commonName)
{
    Key key(EVP_RSA_gen(2048));
    pruefe(bool(key), "RSA-Schlüssel");
    Cert cert(X509_new());
    pruefe(bool(cert), "Zertifikat");
    // Version value 2 means an X.509 v3 certificate. Every certificate made here has serial number
    // 1.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Valid from one hour before now until one year ahead, so a check on a clock that runs
    // slightly behind still finds it valid.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600L * 24 * 365);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(commonName), -1, -1, 0);
    // Issuer equals subject, and the certificate is signed with its own key, which makes it
    // self-signed.
    X509_set_issuer_name(cert.get(), name);
    pruefe(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "Zertifikat signieren");

    TestSchluessel s;
    Bio keyBio(BIO_new(BIO_s_mem()));
    pruefe(PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
           "Schlüssel schreiben");
    s.keyPem = bioInhalt(keyBio.get());
    Bio certBio(BIO_new(BIO_s_mem()));
    pruefe(PEM_write_bio_X509(certBio.get(), cert.get()) == 1, "Zertifikat schreiben");
    s.certPem = bioInhalt(certBio.get());
    unsigned char *der = nullptr;
    // With a null output pointer, i2d_X509 allocates the buffer, which must be released with
    // OPENSSL_free after it is copied.
    const int derLen = i2d_X509(cert.get(), &der);
    pruefe(derLen > 0, "Zertifikat DER");
    s.certDer = QByteArray(reinterpret_cast<const char *>(der), derLen);
    OPENSSL_free(der);
    return s;
}

QByteArray erzeugePkcs12(const TestSchluessel &s, const QByteArray &passwort)
{
    Key key = ladeKey(s.keyPem);
    Cert cert = ladeCert(s.certPem);
    pruefe(key && cert, "PKCS#12-Bestandteile");
    // There are no extra certificates. The zeros pick OpenSSL's default algorithms, iteration and
    // MAC counts and key type, and the friendly name is Signatur.
    std::unique_ptr<PKCS12, Deleter<PKCS12, PKCS12_free>> p12(
        PKCS12_create(passwort.constData(), "Signatur", key.get(), cert.get(), nullptr, 0, 0, 0, 0, 0));
    pruefe(bool(p12), "PKCS#12");
    Bio bio(BIO_new(BIO_s_mem()));
    pruefe(i2d_PKCS12_bio(bio.get(), p12.get()) == 1, "PKCS#12 schreiben");
    return bioInhalt(bio.get());
}

TestPki TestPki::erzeugen(const QByteArray &pkcs12Passwort)
{
    TestPki pki;
    pki.finanzamt = erzeugeSchluessel("Testfinanzamt");
    pki.signierer = erzeugeSchluessel("Test Signierer");
    pki.pkcs12Passwort = pkcs12Passwort;
    pki.signiererPkcs12 = erzeugePkcs12(pki.signierer, pkcs12Passwort);
    return pki;
}

} // namespace elster::testpeer
