#pragma once
// The program's transport key pair: a self-signed RSA 2048 certificate sent
// with every transfer, so that the authority can encrypt parts of its answer
// to it. Files in the working folder: "zorvi.cer" (Base64 of the DER
// certificate) and "zorvi.key" (Base64 of the PKCS#8 DER private key, mode
// 0600), both with a line feed after every 64 characters.

#include "elster/core/transferschluessel.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "elster/core/verbindung_protokoll.h"

namespace elster {

inline const QString kTransportZertifikatDatei = QStringLiteral("zorvi.cer");
inline const QString kTransportSchluesselDatei = QStringLiteral("zorvi.key");

// Loads the pair from the working folder, or creates and stores a new one
// when keyErzeugen is on or a file is missing. jetzt is the creation time
// (serial number "yyyyMMddhhss", validity from its midnight for 365 days).
bool ErzeugeTransportschluessel(const QString &arbeitsordner, bool keyErzeugen, TransferSchluessel &s,
                                TransferProtokoll &protokoll, const QDateTime &jetzt = QDateTime::currentDateTime());

} // namespace elster
