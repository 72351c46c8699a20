#pragma once
// The peer's full check of a posted envelope, done with OpenSSL, libxml2 and
// zlib directly: the order of the header, the header values of the kind, the
// data size, every encrypted element opened with the tax office's key, one
// content key for all of them, and gzip without a file name.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace elster::testpeer {

// What one encrypted element held.
struct Element {
    QByteArray inhaltsschluessel;  // the Triple-DES key unwrapped with the tax office's key
    QByteArray iv;
    QByteArray klartext;           // after gunzip
};

struct Umschlagbefund {
    bool ok = false;
    QStringList fehler;             // every problem found
    bool signiert = false;          // carries SigUser
    QByteArray inhaltsschluessel;   // the one content key of the transfer
    QMap<QString, Element> elemente; // by element name (DatenLieferant, TransportSchluessel, DatenTeil, SigUser)
};

// Opens one encrypted element text (Base64 with LF every 64 characters,
// PKCS#7 enveloped data, DES-EDE3-CBC, one RSA recipient, gzip). Empty
// `fehler` on success.
Element oeffneElement(const QByteArray &base64, const QByteArray &finanzamtKeyPem, QString &fehler);

// The whole check. `finanzamtKeyPem`: the tax office's private key.
Umschlagbefund pruefeUmschlag(const QByteArray &envelope, const QByteArray &finanzamtKeyPem);

// Encrypts a text the way the authority answers: gzip, PKCS#7 enveloped
// under the given content key (fresh IV) to the recipient's certificate,
// Base64 with 64-character lines.
QByteArray verschluesseleAntwortElement(const QByteArray &klartext, const QByteArray &inhaltsschluessel,
                                        const QByteArray &empfaengerCertDer);

} // namespace elster::testpeer
