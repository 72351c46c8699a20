#pragma once
// The keys of one transfer: session key and IV, the tax office certificate,
// the transport certificate with its private key. Held by the program for one
// job and cleared by loesche() when the job ends.

#include <QByteArray>
#include <QString>

namespace elster {

struct TransferSchluessel {
    QByteArray sessionkey;             // 24 bytes, Triple-DES
    QByteArray iv;                     // 8 bytes
    QByteArray finanzamtZertifikat;    // DER
    bool finanzamtZertifikatGelesen = false;

    QByteArray transportZertifikat;    // DER
    QByteArray transportSchluessel;    // private key, PKCS#8 DER: never logged
    QByteArray zertifikatDateiText;    // Base64 bytes of the certificate file
    QByteArray schluesselDateiText;    // Base64 bytes of the key file: never logged
    QString zertifikatText;            // the certificate file text as sent

    // Overwrites the secrets and empties everything (LoescheSchluessel).
    void loesche();
};

} // namespace elster
