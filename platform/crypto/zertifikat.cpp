/*
 * Wraps OpenSSL X509 and EVP_PKEY handles in shared_ptr-backed value types, so copies of a
 * Zertifikat or PrivaterSchluessel share one handle, which X509_free or EVP_PKEY_free releases
 * when the last copy goes. Factories parse DER or PEM, or take an extra reference on a handle the
 * caller keeps. A failed parse leaves an empty object rather than an error code, and clearErrors()
 * runs after each parse attempt, whether it succeeded or not. Accessors read names, validity
 * times, key usage and digests, and return empty values on an empty object. Private keys are
 * exported as unencrypted PKCS#8, and the intermediate buffers go through clearing frees or a
 * secure-memory BIO.
 */
#include "platform/crypto/zertifikat.h"

#include "platform/crypto/ossl.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include <QTimeZone>

namespace platform::crypto {

using namespace detail;

namespace {

// The shared_ptr takes over one reference with X509_free as its deleter, so callers pass only a
// handle whose reference they give up, such as one fresh from d2i or one just raised with
// X509_up_ref.
std::shared_ptr<X509> teile(X509 *x) { return std::shared_ptr<X509>(x, X509_free); }

// Reads only the first entry with the NID, because a search start of -1 begins at the front.
// ASN1_STRING_to_UTF8 allocates the UTF-8 buffer, which is released with OPENSSL_free after the
// copy. A missing entry or a negative length gives an empty string.
QString eintrag(const X509_NAME *name, int nid)
{
    if (!name)
        return {};
    const int i = X509_NAME_get_index_by_NID(name, nid, -1);
    if (i < 0)
        return {};
    const ASN1_STRING *s = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, i));
    unsigned char *utf8 = nullptr;
    const int n = ASN1_STRING_to_UTF8(&utf8, s);
    if (n < 0)
        return {};
    QString r = QString::fromUtf8(reinterpret_cast<const char *>(utf8), n);
    OPENSSL_free(utf8);
    return r;
}

// Empty when the name has neither a common name nor an organisation entry.
QString nameOderOrganisation(const X509_NAME *name)
{
    QString cn = eintrag(name, NID_commonName);
    return cn.isEmpty() ? eintrag(name, NID_organizationName) : cn;
}

// struct tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 becomes January
// 2024. A null time or a failed conversion gives an invalid QDateTime.
QDateTime zeit(const ASN1_TIME *t)
{
    struct tm tm {};
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1)
        return {};
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                     QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC);
}

// X509_digest hashes the DER encoding. EVP_MAX_MD_SIZE fits any digest, and n receives the real
// length: 20 bytes for SHA-1 and 32 for SHA-256, so 40 or 64 hex characters.
QString digest(X509 *x, const EVP_MD *md)
{
    unsigned char buf[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!x || X509_digest(x, md, buf, &n) != 1)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<char *>(buf), int(n)).toHex().toUpper());
}

} // namespace

Zertifikat Zertifikat::ausDer(const QByteArray &der)
{
    Zertifikat z;
    // d2i_X509 advances p past the bytes it consumed, so comparing p with the end detects extra
    // data. For example, with two certificates concatenated, p stops at the second one and the
    // result is rejected.
    const unsigned char *p = bytes(der);
    X509 *x = d2i_X509(nullptr, &p, der.size());
    // Trailing bytes mean this was not exactly one certificate.
    if (x && p != bytes(der) + der.size()) {
        X509_free(x);
        x = nullptr;
    }
    if (x)
        z.x_ = teile(x);
    clearErrors();
    return z;
}

Zertifikat Zertifikat::ausPem(const QByteArray &pem)
{
    Zertifikat z;
    // PEM_read_bio_X509 returns only the first certificate in the text; any later ones are
    // ignored.
    BioPtr bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    if (X509 *x = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr))
        z.x_ = teile(x);
    clearErrors();
    return z;
}

Zertifikat Zertifikat::ausX509(X509 *x)
{
    Zertifikat z;
    // The extra reference is the one the deleter frees later, so the caller still owns its own
    // reference and must release it, as the store's read loops do.
    if (x && X509_up_ref(x) == 1)
        z.x_ = teile(x);
    return z;
}

QByteArray Zertifikat::der() const
{
    if (!x_)
        return {};
    unsigned char *buf = nullptr;
    // With *buf null, i2d_X509 allocates the output, which is copied and then freed with
    // OPENSSL_free.
    const int n = i2d_X509(x_.get(), &buf);
    if (n <= 0)
        return {};
    QByteArray r(reinterpret_cast<char *>(buf), n);
    OPENSSL_free(buf);
    return r;
}

QByteArray Zertifikat::pem() const
{
    if (!x_)
        return {};
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (PEM_write_bio_X509(bio.get(), x_.get()) != 1)
        return {};
    char *p = nullptr;
    // The pointer refers to the BIO's own buffer, which goes away with the BioPtr, so the bytes
    // are copied before returning.
    const long n = BIO_get_mem_data(bio.get(), &p);
    return QByteArray(p, int(n));
}

QString Zertifikat::seriennummerText() const
{
    if (!x_)
        return {};
    const ASN1_INTEGER *s = X509_get0_serialNumber(x_.get());
    // These are the raw big-endian content bytes of the INTEGER. For example, the bytes 01 0a ff
    // give "01 0A FF".
    const QByteArray b(reinterpret_cast<const char *>(ASN1_STRING_get0_data(s)), ASN1_STRING_length(s));
    return QString::fromLatin1(b.toHex(' ').toUpper());
}

QString Zertifikat::ausgestelltFuer() const { return x_ ? nameOderOrganisation(X509_get_subject_name(x_.get())) : QString(); }
QString Zertifikat::ausgestelltVon() const { return x_ ? nameOderOrganisation(X509_get_issuer_name(x_.get())) : QString(); }
QString Zertifikat::subjektName() const { return x_ ? eintrag(X509_get_subject_name(x_.get()), NID_commonName) : QString(); }
QDateTime Zertifikat::gueltigAb() const { return x_ ? zeit(X509_get0_notBefore(x_.get())) : QDateTime(); }
QDateTime Zertifikat::gueltigBis() const { return x_ ? zeit(X509_get0_notAfter(x_.get())) : QDateTime(); }

std::optional<unsigned> Zertifikat::schluesselverwendung() const
{
    if (!x_)
        return std::nullopt;
    // X509_get_extension_flags caches the extensions and sets EXFLAG_KUSAGE.
    if (!(X509_get_extension_flags(x_.get()) & EXFLAG_KUSAGE))
        return std::nullopt;
    // The flag layout matches the Schluesselverwendung enum, with decipherOnly in bit 0x8000.
    return unsigned(X509_get_key_usage(x_.get()));
}

QString Zertifikat::fingerabdruckSha1() const { return digest(x_.get(), EVP_sha1()); }
QString Zertifikat::fingerabdruckSha256() const { return digest(x_.get(), EVP_sha256()); }

PrivaterSchluessel PrivaterSchluessel::erzeugeRsa(int bits)
{
    PrivaterSchluessel s;
    // When generation fails, the key stays empty.
    if (EVP_PKEY *k = EVP_RSA_gen(unsigned(bits)))
        s.k_ = std::shared_ptr<EVP_PKEY>(k, EVP_PKEY_free);
    clearErrors();
    return s;
}

PrivaterSchluessel PrivaterSchluessel::ausDer(const QByteArray &der)
{
    PrivaterSchluessel s;
    const unsigned char *p = bytes(der);
    // d2i_AutoPrivateKey works out the key type from the DER. Unlike Zertifikat::ausDer, this does
    // not check for bytes after the key.
    EVP_PKEY *k = d2i_AutoPrivateKey(nullptr, &p, der.size());
    if (k)
        s.k_ = std::shared_ptr<EVP_PKEY>(k, EVP_PKEY_free);
    clearErrors();
    return s;
}

PrivaterSchluessel PrivaterSchluessel::ausEvp(EVP_PKEY *k)
{
    PrivaterSchluessel s;
    if (k && EVP_PKEY_up_ref(k) == 1)
        s.k_ = std::shared_ptr<EVP_PKEY>(k, EVP_PKEY_free);
    return s;
}

QByteArray PrivaterSchluessel::derPkcs8() const
{
    if (!k_)
        return {};
    // The PKCS#8 structure is freed right after encoding. The DER buffer holds key material and is
    // released with OPENSSL_clear_free, which overwrites it first.
    PKCS8_PRIV_KEY_INFO *p8 = EVP_PKEY2PKCS8(k_.get());
    if (!p8)
        return {};
    unsigned char *buf = nullptr;
    const int n = i2d_PKCS8_PRIV_KEY_INFO(p8, &buf);
    PKCS8_PRIV_KEY_INFO_free(p8);
    if (n <= 0)
        return {};
    QByteArray r(reinterpret_cast<char *>(buf), n);
    OPENSSL_clear_free(buf, size_t(n));
    return r;
}

QByteArray PrivaterSchluessel::pemPkcs8() const
{
    if (!k_)
        return {};
    // When the secure-memory BIO cannot be created, a plain memory BIO is used instead.
    BioPtr bio(BIO_new(BIO_s_secmem()));
    if (!bio)
        bio.reset(BIO_new(BIO_s_mem()));
    // With no cipher and no password callback, the PEM is written unencrypted. On failure the
    // error queue is cleared and an empty array is returned.
    if (PEM_write_bio_PKCS8PrivateKey(bio.get(), k_.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return clearErrors(), QByteArray();
    char *p = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &p);
    QByteArray r(p, int(n));
    // The BIO's buffer is cleared when it is freed (secure memory BIO).
    return r;
}

bool PrivaterSchluessel::passtZu(const Zertifikat &z) const
{
    if (!k_ || !z.gueltig())
        return false;
    // X509_check_private_key compares the key with the certificate's public key. A mismatch leaves
    // errors on the queue, which are dropped here.
    const bool ok = X509_check_private_key(z.x509(), k_.get()) == 1;
    clearErrors();
    return ok;
}

void loesche_geheimnis(QByteArray &b)
{
    // OPENSSL_cleanse overwrites the bytes in a way the compiler does not remove; only then is the
    // array cleared.
    if (!b.isEmpty())
        OPENSSL_cleanse(b.data(), size_t(b.size()));
    b.clear();
}

} // namespace platform::crypto
