#pragma once
// Self-signed certificates (the program's transport certificate).

#include "platform/crypto/zertifikat.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace platform::crypto {

struct ZertifikatAntrag {
    // Name entries in order, e.g. {"C","DE"}, {"CN","..."}; subject = issuer.
    QList<QPair<QString, QString>> name;
    QByteArray seriennummer; // big-endian bytes of a positive integer
    QDateTime gueltigAb;
    QDateTime gueltigBis;
};

// Signs with SHA-256 and the key itself. Empty certificate on failure.
Zertifikat erzeuge_selbstsigniert(const ZertifikatAntrag &antrag, const PrivaterSchluessel &schluessel);

} // namespace platform::crypto
