#pragma once
// X.509 certificates and private keys as value types over OpenSSL.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace platform::crypto {

// Key usage bits as in the X.509 extension (same values as OpenSSL's KU_*).
enum Schluesselverwendung : unsigned {
    DigitaleSignatur = 0x0080,
    NonRepudiation = 0x0040,
    KeyTransport = 0x0020, // keyEncipherment
    DataEncipherment = 0x0010,
    KeyAgreement = 0x0008,
    CertificateSigning = 0x0004,
    CrlSigning = 0x0002,
    EncipherOnly = 0x0001,
    DecipherOnly = 0x8000,
};

class Zertifikat {
public:
    Zertifikat() = default;
    static Zertifikat ausDer(const QByteArray &der);
    static Zertifikat ausPem(const QByteArray &pem);
    // Takes a reference of its own.
    static Zertifikat ausX509(X509 *x);

    bool gueltig() const { return bool(x_); }
    X509 *x509() const { return x_.get(); }

    QByteArray der() const;
    QByteArray pem() const;
    // Serial number bytes as upper-case hex pairs separated by one blank.
    QString seriennummerText() const;
    // Subject's common name, or its organisation when the name is empty.
    QString ausgestelltFuer() const;
    QString ausgestelltVon() const;
    QString subjektName() const; // common name only
    QDateTime gueltigAb() const;
    QDateTime gueltigBis() const;
    // Key usage bits; nullopt when the certificate has no key usage extension.
    std::optional<unsigned> schluesselverwendung() const;
    // SHA-1 and SHA-256 over the DER bytes, upper-case hex without separators.
    QString fingerabdruckSha1() const;
    QString fingerabdruckSha256() const;

private:
    std::shared_ptr<X509> x_;
};

class PrivaterSchluessel {
public:
    PrivaterSchluessel() = default;
    static PrivaterSchluessel erzeugeRsa(int bits = 2048);
    // PKCS#8 PrivateKeyInfo or a traditional RSA key, DER.
    static PrivaterSchluessel ausDer(const QByteArray &der);
    static PrivaterSchluessel ausEvp(EVP_PKEY *k); // takes a reference of its own

    bool gueltig() const { return bool(k_); }
    EVP_PKEY *evp() const { return k_.get(); }
    // Unencrypted PKCS#8 DER. Callers keep it out of logs and clear it after use.
    QByteArray derPkcs8() const;
    // Unencrypted PKCS#8 PEM; same care as derPkcs8().
    QByteArray pemPkcs8() const;
    // True when the key belongs to the certificate.
    bool passtZu(const Zertifikat &z) const;

private:
    std::shared_ptr<EVP_PKEY> k_;
};

// Overwrites a buffer that held a secret.
void loesche_geheimnis(QByteArray &b);

} // namespace platform::crypto
