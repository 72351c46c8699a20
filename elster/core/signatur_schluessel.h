#pragma once
// Reading the signature file: PKCS#12, or PEM holding the key (possibly
// encrypted with the password) and the certificate.

#include <QByteArray>
#include <QString>

namespace elster {

// Codes of the signature file errors as the protocol shows them.
inline constexpr int fehler_falsches_passwort = 7955; // 0x1F13
inline constexpr int fehler_kein_pkcs12 = 7953;       // 0x1F11

// "Fehler beim Lesen Signatur. (eventuell falsches/fehlendes Passwort)" for
// the password code, "Nicht zuordenbar" otherwise.
QString signaturfehlertext(int code);

struct SignaturMaterial {
    QByteArray schluesselPem; // unencrypted PKCS#8; wiped by the destructor
    QByteArray zertifikatPem; // empty for a bare key
    ~SignaturMaterial();
};

// Opens PKCS#12 bytes with the password. 0 on success, else an error code.
int ladePkcs12(const QByteArray &datei, const QByteArray &passwort, SignaturMaterial &material);

// The attempts of the signature step in order: a PEM private key (with its
// certificate when the file holds one), then PKCS#12. False when none loaded.
bool ladeSignaturSchluessel(const QByteArray &datei, const QByteArray &passwort, SignaturMaterial &material);

} // namespace elster
