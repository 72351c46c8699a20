/*
 * Builds and opens PKCS#7 enveloped data with 3DES-CBC content encryption and RSA PKCS#1 v1.5 key
 * transport. Building wraps a caller-given 24-byte content key for each recipient certificate,
 * stores the IV as the algorithm parameter and the ciphertext, then encodes to DER. Opening parses
 * through lies_umschlag, then decrypts either with a known content key or with a key unwrapped by
 * a private key, trying the recipient that matches the certificate first.
 */
#include "platform/crypto/umschlag.h"

#include "platform/crypto/ossl.h"

#include <openssl/rand.h>
#include <openssl/rsa.h>

namespace platform::crypto {

using namespace detail;

namespace {

// The first EVP_PKEY_encrypt call only reports the output size (e.g. 256 bytes for a 2048-bit
// key); the second writes into a buffer of that size.
bool rsa_verschluessele(EVP_PKEY *pub, const QByteArray &klar, QByteArray &out)
{
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new(pub, nullptr));
    size_t n = 0;
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1
        || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1
        || EVP_PKEY_encrypt(ctx.get(), nullptr, &n, bytes(klar), size_t(klar.size())) != 1)
        return false;
    out.resize(qsizetype(n));
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &n, bytes(klar),
                         size_t(klar.size())) != 1)
        return false;
    out.resize(qsizetype(n));
    return true;
}

// Same two-call pattern as encryption; on failure the partly written buffer is wiped with
// loesche_geheimnis.
bool rsa_entschluessele(EVP_PKEY *priv, const ASN1_OCTET_STRING *verschluesselt, QByteArray &out)
{
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new(priv, nullptr));
    size_t n = 0;
    const unsigned char *in = ASN1_STRING_get0_data(verschluesselt);
    const size_t inLen = size_t(ASN1_STRING_length(verschluesselt));
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1
        || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1
        || EVP_PKEY_decrypt(ctx.get(), nullptr, &n, in, inLen) != 1)
        return false;
    out.resize(qsizetype(n));
    if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &n, in, inLen) != 1) {
        loesche_geheimnis(out);
        return false;
    }
    // The size from the first call is an upper bound; the second call sets the real length, e.g.
    // 24 for a 3DES key.
    out.resize(qsizetype(n));
    return true;
}

// One helper serves both directions; CBC with OpenSSL's default block padding.
bool des3(bool verschluesseln, const QByteArray &schluessel, const QByteArray &iv,
          const unsigned char *in, int inLen, QByteArray &out)
{
    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_des_ede3_cbc(), nullptr, bytes(schluessel), bytes(iv),
                                  verschluesseln ? 1 : 0) != 1)
        return false;
    // Eight extra bytes leave room for one padding block: 24 input bytes encrypt to 32, and
    // decryption never yields more than its input.
    out.resize(inLen + 8);
    int n1 = 0, n2 = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &n1, in, inLen) != 1 || EVP_CipherFinal_ex(ctx.get(), o + n1, &n2) != 1) {
        out.clear();
        return false;
    }
    out.resize(n1 + n2);
    return true;
}

// Parses the DER and returns the enveloped part, or the failure.
Fehler lies_umschlag(const QByteArray &der, Pkcs7Ptr &p7, PKCS7_ENVELOPE *&env)
{
    const unsigned char *p = bytes(der);
    // d2i_PKCS7 advances p; the error queue is cleared so a parse failure leaves nothing behind.
    p7.reset(d2i_PKCS7(nullptr, &p, der.size()));
    clearErrors();
    if (!p7)
        return Fehler::UngueltigesFormat;
    // Only the enveloped type is accepted; other PKCS#7 types give KeinVerschluesselterInhalt.
    if (OBJ_obj2nid(p7->type) != NID_pkcs7_enveloped || !p7->d.enveloped)
        return Fehler::KeinVerschluesselterInhalt;
    env = p7->d.enveloped;
    if (!env->enc_data || !env->enc_data->enc_data)
        return Fehler::KeinVerschluesselterInhalt;
    return Fehler::Keiner;
}

Fehler entschluessele_inhalt(PKCS7_ENVELOPE *env, const QByteArray &schluessel, QByteArray &inhalt)
{
    const X509_ALGOR *alg = env->enc_data->algorithm;
    // A missing algorithm becomes NID_undef and thus NichtUnterstuetzt.
    const int nid = alg ? OBJ_obj2nid(alg->algorithm) : NID_undef;
    if (nid != NID_des_ede3_cbc)
        return Fehler::NichtUnterstuetzt;
    const ASN1_TYPE *param = alg->parameter;
    // The IV must be an OCTET STRING of exactly kDes3IvLaenge bytes.
    if (!param || param->type != V_ASN1_OCTET_STRING
        || ASN1_STRING_length(param->value.octet_string) != kDes3IvLaenge)
        return Fehler::UngueltigesFormat;
    // A key of the wrong length is reported as a key failure, not a content failure.
    if (schluessel.size() != kDes3SchluesselLaenge)
        return Fehler::SchluesselEntschluesselung;
    const QByteArray iv(reinterpret_cast<const char *>(ASN1_STRING_get0_data(param->value.octet_string)),
                        kDes3IvLaenge);
    const ASN1_OCTET_STRING *c = env->enc_data->enc_data;
    // A wrong key usually shows up as bad padding in the final block, which gives
    // InhaltEntschluesselung.
    if (!des3(false, schluessel, iv, ASN1_STRING_get0_data(c), ASN1_STRING_length(c), inhalt))
        return Fehler::InhaltEntschluesselung;
    return Fehler::Keiner;
}

} // namespace

bool erzeuge_des3_schluessel(QByteArray &schluessel, QByteArray &iv)
{
    schluessel.clear();
    iv.clear();
    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    QByteArray k(kDes3SchluesselLaenge, '\0'), v(kDes3IvLaenge, '\0');
    // EVP_CIPHER_CTX_rand_key needs the cipher set on the context, so it is initialised with no
    // key or IV first.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_des_ede3_cbc(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_rand_key(ctx.get(), reinterpret_cast<unsigned char *>(k.data())) != 1
        || RAND_bytes(reinterpret_cast<unsigned char *>(v.data()), kDes3IvLaenge) != 1) {
        loesche_geheimnis(k);
        clearErrors();
        return false;
    }
    // Both outputs were cleared at the start and are filled only here, so on failure they are
    // empty.
    schluessel = k;
    iv = v;
    return true;
}

bool erzeuge_zufall(QByteArray &daten, int n)
{
    daten = QByteArray(n, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(daten.data()), n) != 1) {
        daten.clear();
        clearErrors();
        return false;
    }
    return true;
}

Fehler verschluessele_umschlag(const QByteArray &inhalt, const QByteArray &schluessel, const QByteArray &iv,
                               const QList<Zertifikat> &empfaenger, QByteArray &der)
{
    der.clear();
    if (empfaenger.isEmpty())
        return Fehler::KeineEmpfaenger;
    // Lengths are checked before any object is built; a 16-byte key gives Verschluesselung.
    if (schluessel.size() != kDes3SchluesselLaenge || iv.size() != kDes3IvLaenge)
        return Fehler::Verschluesselung;

    Pkcs7Ptr p7(PKCS7_new());
    if (!p7 || PKCS7_set_type(p7.get(), NID_pkcs7_enveloped) != 1)
        return Fehler::Verschluesselung;
    PKCS7_ENVELOPE *env = p7->d.enveloped;
    // Sets the content algorithm to des-ede3-cbc; the IV parameter follows below.
    if (PKCS7_set_cipher(p7.get(), EVP_des_ede3_cbc()) != 1)
        return Fehler::Verschluesselung;

    for (const Zertifikat &z : empfaenger) {
        if (!z.gueltig())
            return Fehler::KeineEmpfaenger;
        // PKCS7_add_recipient records the certificate's issuer and serial; the wrapped key is
        // written into ri->enc_key below.
        PKCS7_RECIP_INFO *ri = PKCS7_add_recipient(p7.get(), z.x509());
        EVP_PKEY *pub = X509_get0_pubkey(z.x509());
        // Only RSA public keys are supported for key transport.
        if (!ri || !pub || EVP_PKEY_get_base_id(pub) != EVP_PKEY_RSA)
            return clearErrors(), Fehler::NichtUnterstuetzt;
        QByteArray wrapped;
        if (!rsa_verschluessele(pub, schluessel, wrapped))
            return clearErrors(), Fehler::Verschluesselung;
        // Every recipient gets the same content key, wrapped under its own public key.
        if (ASN1_OCTET_STRING_set(ri->enc_key, bytes(wrapped), int(wrapped.size())) != 1)
            return Fehler::Verschluesselung;
    }

    ASN1_OCTET_STRING *ivStr = ASN1_OCTET_STRING_new();
    if (!ivStr || ASN1_OCTET_STRING_set(ivStr, bytes(iv), kDes3IvLaenge) != 1) {
        ASN1_OCTET_STRING_free(ivStr);
        return Fehler::Verschluesselung;
    }
    // On success X509_ALGOR_set0 takes ownership of ivStr, so it is freed here only on failure.
    if (X509_ALGOR_set0(env->enc_data->algorithm, OBJ_nid2obj(NID_des_ede3_cbc), V_ASN1_OCTET_STRING, ivStr) != 1) {
        ASN1_OCTET_STRING_free(ivStr);
        return Fehler::Verschluesselung;
    }

    QByteArray chiffrat;
    if (!des3(true, schluessel, iv, bytes(inhalt), int(inhalt.size()), chiffrat))
        return clearErrors(), Fehler::Verschluesselung;
    ASN1_OCTET_STRING *enc = ASN1_OCTET_STRING_new();
    if (!enc || ASN1_OCTET_STRING_set(enc, bytes(chiffrat), int(chiffrat.size())) != 1) {
        ASN1_OCTET_STRING_free(enc);
        return Fehler::Verschluesselung;
    }
    // Any earlier ciphertext string is freed, and the envelope then owns enc.
    ASN1_OCTET_STRING_free(env->enc_data->enc_data);
    env->enc_data->enc_data = enc;

    unsigned char *buf = nullptr;
    // With buf null, i2d_PKCS7 allocates the output, which is copied into der and then freed.
    const int n = i2d_PKCS7(p7.get(), &buf);
    if (n <= 0)
        return clearErrors(), Fehler::Verschluesselung;
    der = QByteArray(reinterpret_cast<char *>(buf), n);
    OPENSSL_free(buf);
    return Fehler::Keiner;
}

Fehler entschluessele_mit_inhaltsschluessel(const QByteArray &der, const QByteArray &schluessel, QByteArray &inhalt)
{
    // The output is cleared first so that every failure leaves it empty.
    inhalt.clear();
    Pkcs7Ptr p7;
    PKCS7_ENVELOPE *env = nullptr;
    if (Fehler f = lies_umschlag(der, p7, env); f != Fehler::Keiner)
        return f;
    return entschluessele_inhalt(env, schluessel, inhalt);
}

Fehler entschluessele_mit_privatschluessel(const QByteArray &der, const Zertifikat &zertifikat,
                                           const PrivaterSchluessel &schluessel, QByteArray &inhalt)
{
    inhalt.clear();
    Pkcs7Ptr p7;
    PKCS7_ENVELOPE *env = nullptr;
    if (Fehler f = lies_umschlag(der, p7, env); f != Fehler::Keiner)
        return f;
    // The key is checked after parsing, so a malformed envelope is reported as a format error
    // first.
    if (!schluessel.gueltig())
        return Fehler::ZertifikatNichtGefunden;
    const int anzahl = sk_PKCS7_RECIP_INFO_num(env->recipientinfo);
    if (anzahl <= 0)
        return Fehler::KeineEmpfaenger;

    // The matching recipient first, then the others (an issuer may re-key).
    QList<PKCS7_RECIP_INFO *> reihenfolge;
    for (int i = 0; i < anzahl; ++i) {
        PKCS7_RECIP_INFO *ri = sk_PKCS7_RECIP_INFO_value(env->recipientinfo, i);
        // A match needs the same issuer name and serial as the given certificate; an invalid
        // certificate matches none, and all entries are then tried in their stored order.
        const bool passt = zertifikat.gueltig() && ri->issuer_and_serial
            && X509_NAME_cmp(ri->issuer_and_serial->issuer, X509_get_issuer_name(zertifikat.x509())) == 0
            && ASN1_INTEGER_cmp(ri->issuer_and_serial->serial, X509_get0_serialNumber(zertifikat.x509())) == 0;
        if (passt)
            reihenfolge.prepend(ri);
        else
            reihenfolge.append(ri);
    }
    // Stays SchluesselEntschluesselung if no entry unwraps to 24 bytes; otherwise it is the result
    // of the last content decryption tried.
    Fehler letzter = Fehler::SchluesselEntschluesselung;
    for (PKCS7_RECIP_INFO *ri : reihenfolge) {
        QByteArray key;
        if (!ri->enc_key || !rsa_entschluessele(schluessel.evp(), ri->enc_key, key)
            || key.size() != kDes3SchluesselLaenge) {
            // A failed PKCS#1 unwrap leaves entries in the OpenSSL error queue, so they are
            // cleared before the next recipient is tried.
            loesche_geheimnis(key);
            clearErrors();
            continue;
        }
        // The content is decrypted with each unwrapped key until one succeeds.
        letzter = entschluessele_inhalt(env, key, inhalt);
        loesche_geheimnis(key);
        if (letzter == Fehler::Keiner)
            return letzter;
    }
    clearErrors();
    return letzter;
}

} // namespace platform::crypto
