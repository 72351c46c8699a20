#pragma once
// What the test peer checks in a posted envelope, done directly with
// libxml2/xmlsec/OpenSSL so that it does not share code with the sender.

#include <QByteArray>
#include <QString>

#include <functional>

namespace elster::testpeer {

// Must run once on the main thread before the first check.
void initialisiereXmlsec();

struct Strukturbefund {
    bool ok = false;
    QString fehler;          // first problem found
    QByteArray verfahren, datenart, vorgang, testmerker;
    bool hatSigUser = false;
};

// Root "Elster" with a "TransferHeader" holding Verfahren, DatenArt, Vorgang
// and Testmerker, and a "DatenTeil" after it.
Strukturbefund pruefeStruktur(const QByteArray &envelope);

struct Signaturbefund {
    bool gueltig = false;
    QString fehler;
    QByteArray signierteDaten;  // the canonical bytes that went into the digest
};

// Verifies the enveloped signature of a document as it was signed (no default
// namespace on the root, SigUser in clear) with the signer's certificate.
Signaturbefund pruefeSignatur(const QByteArray &dokument, const QByteArray &signiererCertPem);

// Turns a posted, signed envelope back into the document as it was signed:
// the default namespace of the root is dropped and the text of SigUser is
// replaced by what `entschluessele` makes of it.
QByteArray alsSigniert(const QByteArray &envelope,
                       const std::function<QByteArray(const QByteArray &)> &entschluessele);

} // namespace elster::testpeer
