/*
 * Builds a self-signed X.509 v3 certificate from a request: the serial comes from big-endian
 * bytes, the subject name entries are copied in order and reused as issuer, then validity times,
 * the key's public part, key usage and a subject key identifier are set before signing with
 * SHA-256 by the same key. Any failure returns an empty Zertifikat.
 */
#include "platform/crypto/selbstsigniert.h"

#include "platform/crypto/ossl.h"

#include <openssl/bn.h>
#include <openssl/x509v3.h>

namespace platform::crypto {

using namespace detail;

namespace {
bool setze_zeit(ASN1_TIME *t, const QDateTime &d)
{
    // toSecsSinceEpoch counts from the UTC epoch, so the QDateTime's time zone does not shift the
    // stored instant.
    return ASN1_TIME_set(t, time_t(d.toSecsSinceEpoch())) != nullptr;
}

bool erweiterung(X509 *x, int nid, const char *wert)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Issuer and subject certificate are both x, so "hash" derives the subject key identifier from
    // x's own public key; it must therefore be added after X509_set_pubkey.
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, wert);
    if (!ext)
        return false;
    const bool ok = X509_add_ext(x, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}
} // namespace

Zertifikat erzeuge_selbstsigniert(const ZertifikatAntrag &antrag, const PrivaterSchluessel &schluessel)
{
    if (!schluessel.gueltig() || antrag.seriennummer.isEmpty())
        return {};
    X509Ptr x(X509_new());
    // Version value 2 encodes X.509 v3, which the extensions need.
    if (!x || X509_set_version(x.get(), 2) != 1)
        return {};
    // The bytes are read as an unsigned big-endian number, e.g. {0x0A, 0x1B} gives 2587.
    BIGNUM *bn = BN_bin2bn(bytes(antrag.seriennummer), int(antrag.seriennummer.size()), nullptr);
    ASN1_INTEGER *serial = bn ? BN_to_ASN1_INTEGER(bn, nullptr) : nullptr;
    BN_free(bn);
    const bool serialOk = serial && X509_set_serialNumber(x.get(), serial) == 1;
    ASN1_INTEGER_free(serial);
    if (!serialOk)
        return {};

    X509_NAME *name = X509_get_subject_name(x.get());
    for (const auto &[feld, wert] : antrag.name) {
        const QByteArray f = feld.toLatin1(), w = wert.toUtf8();
        // Field names such as "C" or "CN" are looked up as short names, values go in as UTF-8, and
        // position -1 appends so the request's order is kept.
        if (X509_NAME_add_entry_by_txt(name, f.constData(), MBSTRING_UTF8, bytes(w), int(w.size()), -1, 0) != 1)
            return clearErrors(), Zertifikat();
    }
    if (X509_set_issuer_name(x.get(), name) != 1 || !setze_zeit(X509_getm_notBefore(x.get()), antrag.gueltigAb)
        || !setze_zeit(X509_getm_notAfter(x.get()), antrag.gueltigBis)
        || X509_set_pubkey(x.get(), schluessel.evp()) != 1)
        return clearErrors(), Zertifikat();
    // The authority encrypts answers to this key, so it must allow key transport.
    if (!erweiterung(x.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment,dataEncipherment")
        || !erweiterung(x.get(), NID_subject_key_identifier, "hash")
        || X509_sign(x.get(), schluessel.evp(), EVP_sha256()) <= 0)
        return clearErrors(), Zertifikat();
    return Zertifikat::ausX509(x.get());
}

} // namespace platform::crypto
