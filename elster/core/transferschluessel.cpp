#include "elster/core/transferschluessel.h"

#include "platform/crypto/zertifikat.h"

namespace elster {

void TransferSchluessel::loesche()
{
    using platform::crypto::loesche_geheimnis;
    loesche_geheimnis(sessionkey);
    loesche_geheimnis(iv);
    loesche_geheimnis(transportSchluessel);
    loesche_geheimnis(schluesselDateiText);
    finanzamtZertifikat.clear();
    finanzamtZertifikatGelesen = false;
    transportZertifikat.clear();
    zertifikatDateiText.clear();
    zertifikatText.clear();
}

} // namespace elster
