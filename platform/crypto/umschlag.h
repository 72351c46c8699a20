#pragma once
// PKCS#7 enveloped data (RFC 2315, version 0) with Triple-DES CBC content
// encryption and RSA (PKCS#1 v1.5) key transport. Built field by field so
// that the caller chooses the content key: the transfer keeps one key for all
// its elements and decrypts the answers with it.

#include "platform/crypto/fehler.h"
#include "platform/crypto/zertifikat.h"

#include <QByteArray>
#include <QList>

namespace platform::crypto {

constexpr int kDes3SchluesselLaenge = 24;
constexpr int kDes3IvLaenge = 8;

// A random Triple-DES key (odd parity) and IV. False when the random source fails.
bool erzeuge_des3_schluessel(QByteArray &schluessel, QByteArray &iv);

// n random bytes from the system's generator. False when it fails.
bool erzeuge_zufall(QByteArray &daten, int n);

// Encrypts the content under key and iv and wraps the key for each recipient.
// Result: DER bytes of a ContentInfo of type envelopedData.
Fehler verschluessele_umschlag(const QByteArray &inhalt, const QByteArray &schluessel,
                               const QByteArray &iv, const QList<Zertifikat> &empfaenger,
                               QByteArray &der);

// Decrypts the content with a known content key (the recipients are not used).
Fehler entschluessele_mit_inhaltsschluessel(const QByteArray &der, const QByteArray &schluessel,
                                            QByteArray &inhalt);

// Decrypts with a private key: the recipient whose issuer and serial match the
// certificate first, otherwise every recipient in turn.
Fehler entschluessele_mit_privatschluessel(const QByteArray &der, const Zertifikat &zertifikat,
                                           const PrivaterSchluessel &schluessel, QByteArray &inhalt);

} // namespace platform::crypto
