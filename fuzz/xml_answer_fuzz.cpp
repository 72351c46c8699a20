// Fuzz target for the XML answer reader: parsing under the safe options,
// the value readers and the element decryption walk over an answer.
// With clang it is a libFuzzer target; otherwise main() below runs the seed
// files given on the command line (files or folders).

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

#ifndef SUITE_LIBFUZZER
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    int dateien = 0;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        QStringList liste;
        if (QFileInfo(arg).isDir()) {
            QDirIterator it(arg, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                liste << it.next();
        } else {
            liste << arg;
        }
        for (const QString &pfad : liste) {
            QFile f(pfad);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "nicht lesbar: %s\n", qPrintable(pfad));
                return 1;
            }
            const QByteArray b = f.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(b.constData()), size_t(b.size()));
            ++dateien;
        }
    }
    std::printf("%d Dateien geprüft\n", dateien);
    return dateien > 0 ? 0 : 1;
}
#endif
