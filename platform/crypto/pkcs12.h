#pragma once
// Reading PKCS#12 files (.pfx, .p12).

#include "platform/crypto/fehler.h"
#include "platform/crypto/zertifikat.h"

#include <QByteArray>
#include <QList>

namespace platform::crypto {

struct Pkcs12Inhalt {
    Zertifikat zertifikat;          // the certificate that belongs to the key
    PrivaterSchluessel schluessel;  // may be empty when the file holds none
    QList<Zertifikat> weitere;      // chain certificates
};

// Opens the file's bytes with the password. A wrong or missing password (and
// any other undecodable file) gives Fehler::Pkcs12Passwort. Older files with
// RC2/3DES bags are read through OpenSSL's legacy provider when it is there.
Fehler lade_pkcs12(const QByteArray &daten, const QByteArray &passwort, Pkcs12Inhalt &inhalt);

} // namespace platform::crypto
