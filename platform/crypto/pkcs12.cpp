/*
 * Opens PKCS#12 data: it parses the DER bytes, checks the MAC with the password (or with no
 * password when the given one is empty), then extracts key, certificate and chain into
 * Pkcs12Inhalt. Every failure up to extraction returns Pkcs12Passwort, and a missing certificate
 * gives ZertifikatNichtGefunden.
 */
#include "platform/crypto/pkcs12.h"

#include "platform/crypto/ossl.h"

#include <openssl/provider.h>

namespace platform::crypto {

using namespace detail;

namespace {
void lade_provider()
{
    // Loading "legacy" replaces the implicit default, so load both once.
    static const bool geladen = [] {
        OSSL_PROVIDER_try_load(nullptr, "default", 1);
        OSSL_PROVIDER_try_load(nullptr, "legacy", 1);
        ERR_clear_error();
        return true;
    }();
    (void)geladen;
}
} // namespace

Fehler lade_pkcs12(const QByteArray &daten, const QByteArray &passwort, Pkcs12Inhalt &inhalt)
{
    // The output is reset first so that every failure leaves it empty.
    inhalt = {};
    lade_provider();
    const unsigned char *p = bytes(daten);
    Pkcs12Ptr p12(d2i_PKCS12(nullptr, &p, daten.size()));
    if (!p12) {
        clearErrors();
        return Fehler::Pkcs12Passwort;
    }
    // An empty password may mean "none" or "the empty string": try both.
    QByteArray pw = passwort; // NUL-terminated copy
    const char *pwc = pw.constData();
    // Length -1 makes OpenSSL read a NUL-terminated password, which QByteArray data is.
    if (PKCS12_verify_mac(p12.get(), pwc, -1) != 1) {
        if (passwort.isEmpty() && PKCS12_verify_mac(p12.get(), nullptr, 0) == 1)
            pwc = nullptr;
        else {
            loesche_geheimnis(pw);
            clearErrors();
            return Fehler::Pkcs12Passwort;
        }
    }
    EVP_PKEY *key = nullptr;
    X509 *cert = nullptr;
    STACK_OF(X509) *ca = nullptr;
    // PKCS12_parse gives the caller key, cert and ca to own, so they are freed below after
    // conversion; ca may be null.
    const int ok = PKCS12_parse(p12.get(), pwc, &key, &cert, &ca);
    loesche_geheimnis(pw);
    clearErrors();
    if (ok != 1)
        return Fehler::Pkcs12Passwort;
    inhalt.zertifikat = Zertifikat::ausX509(cert);
    inhalt.schluessel = PrivaterSchluessel::ausEvp(key);
    for (int i = 0; ca && i < sk_X509_num(ca); ++i)
        inhalt.weitere.append(Zertifikat::ausX509(sk_X509_value(ca, i)));
    X509_free(cert);
    EVP_PKEY_free(key);
    sk_X509_pop_free(ca, X509_free);
    if (!inhalt.zertifikat.gueltig())
        return Fehler::ZertifikatNichtGefunden;
    return Fehler::Keiner;
}

} // namespace platform::crypto
