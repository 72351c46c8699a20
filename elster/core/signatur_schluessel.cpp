/*
 * Loads signing keys with OpenSSL from the bytes of a signature file. A PEM private key, possibly
 * encrypted with the password, is tried first, together with a matching certificate from the same
 * bytes; otherwise the file is opened as PKCS#12. Either way the result goes through schreibe into
 * SignaturMaterial as unencrypted PEM texts, and the key text is wiped when the material is
 * destroyed.
 */
#include "elster/core/signatur_schluessel.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <memory>

namespace elster {

namespace {

// Deleter that calls the given OpenSSL free function, so BIOs, keys and certificates are released
// on every return.
template <typename T, void (*F)(T *)>
struct Frei {
    void operator()(T *p) const { F(p); }
};
using Bio = std::unique_ptr<BIO, Frei<BIO, BIO_free_all>>;
using Key = std::unique_ptr<EVP_PKEY, Frei<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Frei<X509, X509_free>>;

QByteArray bioInhalt(BIO *bio)
{
    char *data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    return QByteArray(data, len);
}

bool schreibe(EVP_PKEY *key, X509 *cert, SignaturMaterial &m)
{
    Bio kb(BIO_new(BIO_s_mem()));
    if (PEM_write_bio_PrivateKey(kb.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return false;
    m.schluesselPem = bioInhalt(kb.get());
    // The certificate text is cleared first, so a bare key leaves it empty.
    m.zertifikatPem.clear();
    if (cert) {
        Bio cb(BIO_new(BIO_s_mem()));
        if (PEM_write_bio_X509(cb.get(), cert) != 1)
            return false;
        m.zertifikatPem = bioInhalt(cb.get());
    }
    return true;
}

// Copies at most `size` bytes of the password without a terminator and returns how many were
// copied.
int passwortRueckruf(char *buf, int size, int, void *user)
{
    const auto *pw = static_cast<const QByteArray *>(user);
    const int n = std::min<int>(size, int(pw->size()));
    memcpy(buf, pw->constData(), size_t(n));
    return n;
}

} // namespace

SignaturMaterial::~SignaturMaterial()
{
    if (!schluesselPem.isEmpty())
        OPENSSL_cleanse(schluesselPem.data(), size_t(schluesselPem.size()));
}

QString signaturfehlertext(int code)
{
    if (code == fehler_falsches_passwort)
        return QStringLiteral("Fehler beim Lesen Signatur. (eventuell falsches/fehlendes Passwort)");
    return QStringLiteral("Nicht zuordenbar");
}

int ladePkcs12(const QByteArray &datei, const QByteArray &passwort, SignaturMaterial &material)
{
    ERR_clear_error();
    Bio bio(BIO_new_mem_buf(datei.constData(), int(datei.size())));
    std::unique_ptr<PKCS12, Frei<PKCS12, PKCS12_free>> p12(d2i_PKCS12_bio(bio.get(), nullptr));
    if (!p12)
        return fehler_kein_pkcs12;
    // An empty password may have been stored as "no password".
    const char *pw = passwort.constData();
    // If the MAC fails with an empty password, "no password" (null) is tried as well; when that
    // verifies, null is used for parsing. Any other MAC failure gives 7955.
    if (PKCS12_mac_present(p12.get()) && !PKCS12_verify_mac(p12.get(), pw, int(passwort.size()))) {
        if (!passwort.isEmpty() || !PKCS12_verify_mac(p12.get(), nullptr, 0))
            return fehler_falsches_passwort;
        pw = nullptr;
    }
    EVP_PKEY *k = nullptr;
    X509 *c = nullptr;
    if (!PKCS12_parse(p12.get(), pw, &k, &c, nullptr))
        return fehler_falsches_passwort;
    Key key(k);
    Cert cert(c);
    ERR_clear_error();
    // A container without key or certificate gives 7953, as does a failure to write the PEM texts.
    if (!key || !cert || !schreibe(key.get(), cert.get(), material))
        return fehler_kein_pkcs12;
    return 0;
}

bool ladeSignaturSchluessel(const QByteArray &datei, const QByteArray &passwort, SignaturMaterial &material)
{
    Bio bio(BIO_new_mem_buf(datei.constData(), int(datei.size())));
    Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, passwortRueckruf, const_cast<QByteArray *>(&passwort)));
    if (key) {
        Bio cb(BIO_new_mem_buf(datei.constData(), int(datei.size())));
        // The certificate is read from the start of the same bytes. A certificate that does not
        // match the key is dropped, and the key alone is stored.
        Cert cert(PEM_read_bio_X509(cb.get(), nullptr, nullptr, nullptr));
        // A certificate that belongs to another key is not ours to send.
        if (cert && X509_check_private_key(cert.get(), key.get()) != 1)
            cert.reset();
        ERR_clear_error();
        return schreibe(key.get(), cert.get(), material);
    }
    // The OpenSSL error queue is cleared before falling back to PKCS#12, which itself starts with
    // a cleared queue.
    ERR_clear_error();
    return ladePkcs12(datei, passwort, material) == 0;
}

} // namespace elster
