#pragma once
// Compression and encryption of the transfer's elements and decryption of
// the answers. Every failure goes into the protocol lines passed in (the
// transfer protocol's list); only the decryption of an answer element also
// tells the user.

#include "elster/core/transferschluessel.h"

#include "platform/crypto/zertifikatsspeicher.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "elster/core/verbindung_protokoll.h"

#include <optional>

namespace elster {

// Reads the tax office certificate file (Base64 of the DER, line breaks
// ignored) into the keys.
bool codiere_datenteil(TransferSchluessel &s, const QString &zertifikatsdatei, TransferProtokoll &protokoll);
// A new session key and IV for the transfer.
bool erzeuge_sessionkey(TransferSchluessel &s, TransferProtokoll &protokoll);
// Replaces the element's plain text by Base64 (LF every 64 characters) of the
// PKCS#7 enveloped gzip of the text, to the tax office certificate, under the
// session key. Each element gets a fresh IV.
bool verschluessele_tag(const TransferSchluessel &s, QByteArray &text, const QString &tagname, TransferProtokoll &protokoll);

// Decrypts every element of that name in an answer with root "Elster" in
// place (with the session key, or with the transport key through the
// recipient information) and empties every TransportSchluessel element.
// True when an element of that name was found.
bool entschluessele_elemente(const QByteArray &ein, QByteArray &aus, bool mitSessionkey, const QString &elementname,
                             const TransferSchluessel &s, TransferProtokoll &protokoll);

// Decrypts the answer and stores it as the job's answer file (art: job kind;
// 4 also decrypts the Nutzdaten with the transport key).
bool werte_antwort_aus(const QByteArray &antworttext, int art, const QString &zieldatei, const TransferSchluessel &s,
                       TransferProtokoll &protokoll);
// Stores the answer text unchanged; creates the folder when missing.
bool speichere_antwort(const QByteArray &antworttext, const QString &dateiname, TransferProtokoll &protokoll);

// Base64, decrypt with the session key, gunzip. Empty result on failure.
void entschluessele_datenteil(const QByteArray &text, QByteArray &aus, const TransferSchluessel &s,
                              TransferProtokoll &protokoll);
// As above with the private key of the chosen certificate (the store entry
// without digital-signature usage); no session key.
void entschluessele_datenpaket(const QByteArray &text, QByteArray &aus,
                               const std::optional<platform::crypto::SpeicherEintrag> &zertifikat,
                               TransferProtokoll &protokoll);

// Readers of stored answers. False (with the reason in fehler) when the file
// cannot be loaded.
bool lies_transferticket(const QString &datei, QString &ticket, QString &statuscode, QString &fehler);
bool lies_dtstatus(const QString &datei, QString &testmerker, QString &fehler);
void lies_antwort_ticket(const QString &datei, QString &ticket, TransferProtokoll &protokoll);

} // namespace elster
