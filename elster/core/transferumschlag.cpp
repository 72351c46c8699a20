#include "elster/core/transferumschlag.h"

#include "elster/core/verschluesselung.h"
#include "elster/core/xml_dokument.h"
#include "elster/core/xml_routinen.h"
#include "platform/text/codepage.h"

#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlsave.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace elster {

namespace {

const QString kStruktur = QStringLiteral("Das Dokument enthält nicht die erwartete Struktur.");
const QString kSchemaDatei = QStringLiteral("../Schemata/ELO_DatenLieferung_LStB_200402.xsd");
const QString kXsiNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

QString letzterLesefehler;

// One node as the document serialises it, in UTF-8 (no character references
// for non-ASCII letters, markup characters of text stay escaped).
QString alsXml(xmlNode *n)
{
    xmlOutputBufferPtr out = xmlAllocOutputBuffer(nullptr);
    if (!out)
        return {};
    xmlNodeDumpOutput(out, n->doc, n, 0, 0, "UTF-8");
    xmlOutputBufferFlush(out);
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(xmlOutputBufferGetContent(out)),
                                        qsizetype(xmlOutputBufferGetSize(out)));
    xmlOutputBufferClose(out);
    return s;
}

void attribut(QString &xml, const QString &name, const QString &wert)
{
    xml += QLatin1Char(' ') + name + QStringLiteral("=\"") + xml_escape(wert) + QLatin1Char('"');
}

} // namespace

TagVerschluesseler mitSchluesseln(const TransferSchluessel &s, TransferProtokoll &protokoll)
{
    return [&s, &protokoll](QByteArray &text, const QString &tagname) {
        return verschluessele_tag(s, text, tagname, protokoll);
    };
}

Transferumschlag::Transferumschlag(TagVerschluesseler verschluessele, TransferProtokoll &protokoll)
    : verschluessele_(std::move(verschluessele)), protokoll_(protokoll)
{
}

QByteArray Transferumschlag::kodiert(const QString &text) const
{
    return platform::text::encode(iso1 ? platform::text::CodePage::Latin1 : platform::text::CodePage::Latin9, text);
}

bool Transferumschlag::erzeuge_datenteil(const QString &eingabedatei)
{
    datenteil_klar.clear();
    datenteil_verschluesselt.clear();
    QFile f(eingabedatei);
    if (!f.open(QIODevice::ReadOnly)) {
        protokoll_.zeile(kStruktur + QLatin1Char('\n') + QStringLiteral("Datei ") + eingabedatei
                         + QStringLiteral(" nicht lesbar"));
        return false;
    }
    return erzeuge_datenteil_aus(f.readAll());
}

bool Transferumschlag::erzeuge_datenteil_aus(const QByteArray &dokument)
{
    datenteil_klar.clear();
    datenteil_verschluesselt.clear();
    XmlDokument doc;
    if (!doc.laden(dokument)) {
        protokoll_.zeile(kStruktur + QLatin1Char('\n') + doc.fehler());
        return false;
    }
    const XmlElement wurzel = doc.wurzel();
    if (wurzel.lokalerName() != QLatin1String("DatenTeil")) {
        protokoll_.zeile(kStruktur);
        protokoll_.zeile(QStringLiteral("\"Datenteil\" erwartet, ") + wurzel.lokalerName() + QStringLiteral(" gefunden."));
        return false;
    }
    QString klar;
    for (const XmlElement &k : wurzel.kinder())
        klar += alsXml(k.knoten());
    const QByteArray klarBytes = kodiert(klar);
    QByteArray verschluesselt = klarBytes;
    if (!verschluessele_(verschluesselt, QStringLiteral("DatenTeil")))
        return false;
    datenteil_verschluesselt = "<DatenTeil>" + verschluesselt + "</DatenTeil>";
    datenteil_klar = "<DatenTeil>" + klarBytes + "</DatenTeil>";
    transferkopf.datengroesse = QString::number(datenteil_verschluesselt.size());
    protokoll_.zeile(QStringLiteral("DatenTeil erzeugt und verschlüsselt"));
    return true;
}

bool Transferumschlag::erzeuge_datenlieferant(const QString &lieferanttext)
{
    QByteArray text = kodiert(lieferanttext);
    if (!verschluessele_(text, QStringLiteral("DatenLieferant")))
        return false;
    DatenLieferant = "<DatenLieferant>" + text + "</DatenLieferant>";
    protokoll_.zeile(QStringLiteral("Datenlieferant erzeugt und verschlüsselt"));
    return true;
}

bool Transferumschlag::erzeuge_transportschluessel_tag(const QString &zertifikatsdatei)
{
    QFile f(zertifikatsdatei);
    if (!f.open(QIODevice::ReadOnly)) {
        // The job ends here; its closing steps still run.
        protokoll_.zeile(QStringLiteral("Datei ") + zertifikatsdatei + QStringLiteral(" nicht gefunden"));
        return false;
    }
    QByteArray text = f.readAll();
    if (!verschluessele_(text, QStringLiteral("Transportschluessel")))
        return false;
    transportschluessel_element = "<TransportSchluessel>" + text + "</TransportSchluessel>";
    protokoll_.zeile(QStringLiteral("Zertifikat erzeugt, verschlüsselt und codiert."));
    return true;
}

void Transferumschlag::fuelle_kopf(int art, const Jobwerte &werte)
{
    const QString groesse = transferkopf.datengroesse;
    transferkopf = Transferkopf{};
    transferkopf.datengroesse = groesse;
    transferkopf.xmlns = elsterNamespace;
    // Returns (1, 2 and the special prepayment, which goes as 2) carry the
    // namespace only; payroll lists and the data fetch name their schema.
    if (art != 1 && art != 2 && art != 7) {
        transferkopf.xmlns_xsi = kXsiNamespace;
        transferkopf.schema_location = elsterNamespace + QLatin1Char(' ') + kSchemaDatei;
    }
    transferkopf.empfaenger = art == 16;
    transferkopf.version = QStringLiteral("8");
    transferkopf.verfahren = werte.verfahren;
    transferkopf.datenart = werte.datenart;
    transferkopf.vorgang = werte.vorgang;
    transferkopf.testmerker = werte.testmerker;
    transferkopf.hersteller_id = werte.hersteller_id;
    transferkopf.verschluesselung = QStringLiteral("PKCS#7v1.5");
    transferkopf.kompression = QStringLiteral("GZIP");
}

bool Transferumschlag::erzeuge_elster_xml(int art, const Jobwerte &werte)
{
    fuelle_kopf(art, werte);
    const Transferkopf &k = transferkopf;
    QString kopf = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>")
                       .arg(iso1 ? QStringLiteral("ISO-8859-1") : QStringLiteral("ISO-8859-15"));
    if (signieren) {
        kopf += QStringLiteral("<Elster>");
    } else {
        kopf += QStringLiteral("<Elster");
        attribut(kopf, QStringLiteral("xmlns"), k.xmlns);
        if (!k.xmlns_xsi.isEmpty())
            attribut(kopf, QStringLiteral("xmlns:xsi"), k.xmlns_xsi);
        if (!k.schema_location.isEmpty())
            attribut(kopf, QStringLiteral("xsi:schemaLocation"), k.schema_location);
        kopf += QLatin1Char('>');
    }
    kopf += QStringLiteral("<TransferHeader");
    attribut(kopf, QStringLiteral("version"), k.version);
    kopf += QLatin1Char('>');
    schreibe_tag(kopf, QStringLiteral("Verfahren"), k.verfahren);
    schreibe_tag(kopf, QStringLiteral("DatenArt"), k.datenart);
    schreibe_tag(kopf, QStringLiteral("Vorgang"), k.vorgang);
    schreibe_tag(kopf, QStringLiteral("Testmerker"), k.testmerker);
    if (k.empfaenger)
        kopf += QStringLiteral("<Empfaenger id=\"L\"><Ziel>CS</Ziel></Empfaenger>");
    schreibe_tag(kopf, QStringLiteral("HerstellerID"), k.hersteller_id);
    QByteArray text = kodiert(kopf) + DatenLieferant;
    QString datei = QStringLiteral("<Datei>");
    schreibe_tag(datei, QStringLiteral("Verschluesselung"), k.verschluesselung);
    schreibe_tag(datei, QStringLiteral("Kompression"), k.kompression);
    schreibe_tag(datei, QStringLiteral("DatenGroesse"), k.datengroesse);
    text += kodiert(datei) + transportschluessel_element + "</Datei></TransferHeader>";
    sendekopie = text + datenteil_klar + "</Elster>";
    xml_text = text + datenteil_verschluesselt + "</Elster>";
    return true;
}

bool lies_xml_element(const QString &datei, const QString &element, QString &gefunden)
{
    XmlDokument doc;
    if (!doc.ladenDatei(datei)) {
        gefunden = doc.fehler();
        letzterLesefehler = gefunden;
        return false;
    }
    gefunden = doc.wurzel().lokalerName();
    return gefunden == element;
}

QString letzter_xml_lesefehler()
{
    return letzterLesefehler;
}

bool schreibe_datei(const QByteArray &text, const QString &datei)
{
    if (!QDir().mkpath(QFileInfo(datei).absolutePath()))
        return false;
    QFile f(datei);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(text) == text.size() && f.flush();
}

bool schreibe_nutzdatenblock(const QString &eingabedatei, TransferProtokoll &protokoll)
{
    const QString fehlschlag = QStringLiteral("Konnte encoding=\"ISO-8859-1\" nicht schreiben!");
    XmlDokument doc;
    if (!doc.ladenDatei(eingabedatei)) {
        protokoll.zeile(fehlschlag);
        protokoll.zeile(doc.fehler());
        return false;
    }
    QString bloecke;
    for (const XmlElement &e : doc.wurzel().elemente())
        if (e.name().toLower() == QLatin1String("nutzdatenblock"))
            bloecke += alsXml(e.knoten());
    if (bloecke.isEmpty()) {
        protokoll.zeile(QStringLiteral("Programmaufruf erfolgt mit /iso1"));
        protokoll.zeile(fehlschlag);
        protokoll.zeile(QStringLiteral("Datei : ") + eingabedatei);
        return false;
    }
    const QByteArray neu = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><DatenTeil>"
                           + platform::text::encode(platform::text::CodePage::Latin1, bloecke) + "</DatenTeil>";
    XmlDokument pruef;
    if (!pruef.laden(neu) || !schreibe_datei(pruef.speichern(), eingabedatei)) {
        protokoll.zeile(fehlschlag);
        protokoll.zeile(pruef.fehler());
        return false;
    }
    protokoll.zeile(QStringLiteral("encoding=\"ISO-8859-15\" gegen \"ISO-8859-1\" getauscht"));
    return true;
}

} // namespace elster
