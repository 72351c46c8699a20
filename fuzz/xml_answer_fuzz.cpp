// Fuzz target for the XML answer reader: parsing under the safe options,
// the value readers and the element decryption walk over an answer.
// With clang it is a libFuzzer target; otherwise corpus_main.cpp runs the
// seed files.

#include "elster/core/transferschluessel.h"
#include "elster/core/verschluesselung.h"
#include "elster/core/xml_dokument.h"
#include "elster/core/xml_routinen.h"

#include "foundation/ui.h"

#include <cstddef>
#include <cstdint>

namespace {

class StilleUi : public foundation::HeadlessUi {
public:
    void message(const QString &, const QString &, foundation::MessageKind) override {}
};

void lies_alles(const elster::XmlElement &e, int &n)
{
    for (const elster::XmlElement &k : e.elemente()) {
        elster::lies_tagwert(k);
        elster::lies_tagwert_rechtsbuendig(k);
        elster::lies_attribut(k, QStringLiteral("code"));
        if (++n < 10000)
            lies_alles(k, n);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static StilleUi ui;
    foundation::setUi(&ui);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    elster::XmlDokument doc;
    if (doc.laden(bytes)) {
        int n = 0;
        lies_alles(doc.wurzel(), n);
        QString wert;
        elster::suche_tagwert(doc.wurzel(), QStringLiteral("TransferTicket"), wert);
        doc.speichern();
    }

    // The answer path: decrypt every DatenTeil with a fixed session key.
    static elster::TransferSchluessel schluessel = [] {
        elster::TransferSchluessel s;
        s.sessionkey = QByteArray(24, '\x5a');
        return s;
    }();
    elster::AufzeichnendesProtokoll protokoll;
    QByteArray aus;
    elster::entschluessele_elemente(bytes, aus, true, QStringLiteral("DatenTeil"), schluessel, protokoll);
    return 0;
}
