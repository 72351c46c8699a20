/*
 * Tests Transferumschlag, which builds a transfer envelope in steps: the encrypted DatenLieferant,
 * the DatenTeil read from the input file and encrypted, the TransportSchluessel from a certificate
 * file, and then the Elster XML with its TransferHeader for a kind and its job values, plus a sent
 * copy with the data part in clear. The fixture writes the input and the signer certificate in
 * Base64 to a temporary folder and fixes the content key and IV in TransferSchluessel. Envelopes
 * are compared with masked golden files, opened by the testpeer with the tax office key, or built
 * with a Base64 encryptor to check escaping, sizes and failures. Helpers for reading the root
 * element, writing files and reducing an input to its Nutzdatenblock elements are covered too.
 */
#include "elster/core/transferumschlag.h"

#include "elster/core/verschluesselung.h"
#include "elster/testpeer/testpki.h"
#include "elster/testpeer/umschlagpruefung.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace elster;
namespace tp = elster::testpeer;

namespace {

// Built once on first call and shared by all tests.
const tp::TestPki &pki()
{
    static const tp::TestPki p = tp::TestPki::erzeugen();
    return p;
}

// One kind with the job values its job sets (fetch kinds always sign).
struct Art {
    int art;
    const char *name;
    // In the order Jobwerte takes them: Verfahren, DatenArt, Vorgang and Testmerker, with an
    // optional fifth value for HerstellerID.
    Jobwerte werte;
    bool signieren;
};

// Each kind with its golden-file stem; kind 1 appears twice, unsigned and signed, under different
// stems.
const std::vector<Art> &arten()
{
    static const std::vector<Art> a{
        {1, "art01", {"ElsterAnmeldung", "LStA", "send-NoSig", "700000004"}, false},
        {2, "art02", {"ElsterAnmeldung", "UStVA", "send-NoSig", "0"}, false},
        {3, "art03", {"ElsterLohn", "LStB", "send-NoSig-Offline", "220000000"}, false},
        {4, "art04", {"ElsterLohn", "LStB", "send-NoSig", "000000000"}, false},
        {8, "art08", {"ElsterLohn2", "DUeAnmelden", "send-NoSig", "700000001"}, false},
        {9, "art09", {"ElsterLohn2", "DUeAbmelden", "send-NoSig", "0"}, false},
        {12, "art12", {"ElsterDatenabholung", "ElsterLohn2Daten", "send-Auth", "0"}, true},
        {13, "art13", {"ElsterDatenabholung", "ElsterLohn2Daten", "send-Auth", "0"}, true},
        {14, "art14", {"ElsterDatenabholung", "ElsterLohn2Daten", "send-Auth", "700000001"}, true},
        {16, "art16", {"ElsterDatenabholung", "ElsterLohn2Daten", "send-Auth", "0"}, true},
        {1, "art01_signiert", {"ElsterAnmeldung", "LStA", "send-Auth", "0"}, true},
    };
    return a;
}

// The input carries a declaration and line feeds around DatenTeil. klarerInhalt is what must
// remain of it in the envelope: only the children, with the 8-bit bytes and entities unchanged.
const QByteArray eingabe =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\n"
    "<DatenTeil><Nutzdatenblock><NutzdatenHeader version=\"10\"><NutzdatenTicket>1</NutzdatenTicket>"
    "</NutzdatenHeader><Nutzdaten><Name>M\xfcller &amp; S\xf6hne &lt;GmbH&gt;</Name><Betrag>1234,56</Betrag>"
    "</Nutzdaten></Nutzdatenblock></DatenTeil>\n";
const QByteArray klarerInhalt =
    "<Nutzdatenblock><NutzdatenHeader version=\"10\"><NutzdatenTicket>1</NutzdatenTicket>"
    "</NutzdatenHeader><Nutzdaten><Name>M\xfcller &amp; S\xf6hne &lt;GmbH&gt;</Name><Betrag>1234,56</Betrag>"
    "</Nutzdaten></Nutzdatenblock>";
const QString lieferant = QStringLiteral("Muster Bau GmbH;Musterstadt;0123;info@example.org");

// The random parts of an envelope (the encrypted texts and their size)
// replaced by fixed marks.
QByteArray maskiert(QByteArray xml)
{
    // Matches only bodies made of Base64 characters and line feeds, so a DatenTeil in clear, as in
    // the sent copy, is left alone. DatenGroesse is masked because it follows the cipher-text
    // length.
    static const QRegularExpression re(QStringLiteral(
        "<(DatenLieferant|TransportSchluessel|DatenTeil|DatenGroesse)>[A-Za-z0-9+/=\\n]*</\\1>"));
    // The Latin-1 round trip keeps every byte, so 8-bit characters survive masking.
    return QString::fromLatin1(xml).replace(re, QStringLiteral("<\\1>*</\\1>")).toLatin1();
}

class TransferumschlagTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        eingabedatei = dir.filePath(QStringLiteral("LSTA01.xml"));
        zertdatei = dir.filePath(QStringLiteral("zorvi.cer"));
        schreibe(eingabedatei, eingabe);
        // The certificate file holds the signer's DER certificate in Base64; the peer expects
        // exactly this text inside TransportSchluessel.
        schreibe(zertdatei, pki().signierer.certDer.toBase64());
        // Marked as already read, so the encryptor wraps the content key for this certificate as
        // the tax office's.
        s.finanzamtZertifikat = pki().finanzamt.certDer;
        s.finanzamtZertifikatGelesen = true;
        // A fixed content key: the key source of the test.
        s.sessionkey = QByteArray("0123456789abcdefghijklmn");
        s.iv = QByteArray("ivivivi!");
    }
    static void schreibe(const QString &pfad, const QByteArray &inhalt)
    {
        QFile f(pfad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
    }
    // Runs the four steps in order and stops at the first failure; erzeuge_elster_xml comes last
    // because it assembles what the earlier steps produced.
    bool baue(Transferumschlag &u, const Art &a)
    {
        u.signieren = a.signieren;
        return u.erzeuge_datenlieferant(lieferant) && u.erzeuge_datenteil(eingabedatei)
               && u.erzeuge_transportschluessel_tag(zertdatei) && u.erzeuge_elster_xml(a.art, a.werte);
    }

    QTemporaryDir dir;
    QString eingabedatei, zertdatei;
    TransferSchluessel s;
    AufzeichnendesProtokoll protokoll;
};

// Returns the stored golden file. With GOLDEN_NEU_SCHREIBEN set it first overwrites the file with
// the current value, so the comparison passes. A missing file yields a text that never equals an
// envelope.
QByteArray golden(const QString &name, const QByteArray &ist)
{
    const QString pfad = QStringLiteral(TEST_DATA_DIR "/umschlaege/") + name;
    if (qEnvironmentVariableIsSet("GOLDEN_NEU_SCHREIBEN")) {
        QDir().mkpath(QStringLiteral(TEST_DATA_DIR "/umschlaege"));
        QFile f(pfad);
        f.open(QIODevice::WriteOnly);
        f.write(ist);
    }
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("fehlt: ") + pfad.toUtf8();
}

} // namespace

TEST_F(TransferumschlagTest, GoldenEnvelopeAndSentCopyOfEveryKind)
{
    for (const Art &a : arten()) {
        SCOPED_TRACE(a.name);
        // mitSchluesseln builds the encryptor from the fixed keys in s.
        Transferumschlag u(mitSchluesseln(s, protokoll), protokoll);
        ASSERT_TRUE(baue(u, a)) << protokoll.zeilen.join(u'\n').toStdString();
        const QString stamm = QString::fromLatin1(a.name);
        // Both sides are masked, since the stored file holds the masked form.
        EXPECT_EQ(maskiert(u.xml_text), golden(stamm + QStringLiteral(".xml"), maskiert(u.xml_text)));
        EXPECT_EQ(maskiert(u.sendekopie),
                  golden(stamm + QStringLiteral("_sendekopie.xml"), maskiert(u.sendekopie)));

        // The sent copy carries the plain data part and no signer.
        EXPECT_TRUE(u.sendekopie.contains("<DatenTeil>" + klarerInhalt + "</DatenTeil></Elster>"));
        EXPECT_FALSE(u.sendekopie.contains("SigUser"));
        // DatenGroesse counts the data part with its tags and line feeds.
        EXPECT_EQ(u.transferkopf.datengroesse, QString::number(u.datenteil_verschluesselt.size()));
        EXPECT_TRUE(u.xml_text.contains("<DatenGroesse>" + u.transferkopf.datengroesse.toLatin1() + "</DatenGroesse>"));
    }
    // These are the first three lines, logged by the first kind; later kinds only add lines after
    // them.
    EXPECT_EQ(protokoll.zeilen.mid(0, 3),
              (QStringList{QStringLiteral("Datenlieferant erzeugt und verschlüsselt"),
                           QStringLiteral("DatenTeil erzeugt und verschlüsselt"),
                           QStringLiteral("Zertifikat erzeugt, verschlüsselt und codiert.")}));
}

TEST_F(TransferumschlagTest, PeerOpensEveryElementWithTheTaxOfficeKey)
{
    for (const Art &a : arten()) {
        if (a.signieren)
            continue; // signed kinds are checked after signing, in the post tests
        SCOPED_TRACE(a.name);
        Transferumschlag u(mitSchluesseln(s, protokoll), protokoll);
        ASSERT_TRUE(baue(u, a));
        const tp::Umschlagbefund b = tp::pruefeUmschlag(u.xml_text, pki().finanzamt.keyPem);
        EXPECT_TRUE(b.ok) << b.fehler.join(u'\n').toStdString();
        // The content key the peer recovers with the tax office key must be the fixed one from
        // SetUp.
        EXPECT_EQ(b.inhaltsschluessel, s.sessionkey);
        EXPECT_EQ(b.elemente.value(QStringLiteral("DatenTeil")).klartext, klarerInhalt);
        EXPECT_EQ(b.elemente.value(QStringLiteral("DatenLieferant")).klartext, lieferant.toLatin1());
        EXPECT_EQ(b.elemente.value(QStringLiteral("TransportSchluessel")).klartext, pki().signierer.certDer.toBase64());
    }
}

TEST_F(TransferumschlagTest, HeaderValuesAreEscapedAndSupplierTextEncryptedAsGiven)
{
    // Deterministic stand-in for the encryption: the text in Base64.
    Transferumschlag u([](QByteArray &t, const QString &) { t = t.toBase64(); return true; }, protokoll);
    // The fifth value becomes HerstellerID; &, <, > and a quote in the header values test
    // escaping.
    Jobwerte w{"ElsterAnmeldung", "LStA&<x>", "send-NoSig", "0", "0\"1&2"};
    // The supplier text is already escaped and must be encrypted exactly as given, not escaped
    // again.
    ASSERT_TRUE(u.erzeuge_datenlieferant(QStringLiteral("A &amp; B")));
    ASSERT_TRUE(u.erzeuge_datenteil(eingabedatei));
    // Set directly instead of through erzeuge_transportschluessel_tag, since only the header is
    // checked.
    u.transportschluessel_element = "<TransportSchluessel>WA==</TransportSchluessel>";
    ASSERT_TRUE(u.erzeuge_elster_xml(1, w));
    EXPECT_TRUE(u.xml_text.contains("<DatenArt>LStA&amp;&lt;x&gt;</DatenArt>"));
    EXPECT_TRUE(u.xml_text.contains("<HerstellerID>0&quot;1&amp;2</HerstellerID>"));
    EXPECT_TRUE(u.xml_text.contains("<DatenLieferant>" + QByteArray("A &amp; B").toBase64() + "</DatenLieferant>"));
    EXPECT_TRUE(u.xml_text.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>"
                                      "<Elster xmlns=\"http://www.elster.de/2002/XMLSchema\"><TransferHeader version=\"8\">"));
}

// The declaration follows iso1. Unsigned kinds get the namespace on the root, with a schema
// location for kinds 3, 9 and 16, while signed kinds get a bare root. Only kind 16 gets an
// Empfaenger element after Testmerker.
TEST_F(TransferumschlagTest, DeclarationAttributesAndEmpfaengerPerKind)
{
    struct Fall {
        int art;
        bool iso1, signieren;
        const char *wurzel;
        bool empfaenger;
    };
    const char *mitSchema = "<Elster xmlns=\"http://www.elster.de/2002/XMLSchema\" "
                            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\""
                            "http://www.elster.de/2002/XMLSchema ../Schemata/ELO_DatenLieferung_LStB_200402.xsd\">";
    const Fall faelle[] = {
        {1, false, false, "<Elster xmlns=\"http://www.elster.de/2002/XMLSchema\">", false},
        {2, true, false, "<Elster xmlns=\"http://www.elster.de/2002/XMLSchema\">", false},
        {3, false, false, mitSchema, false},
        {9, true, false, mitSchema, false},
        {16, false, false, mitSchema, true},
        {16, true, true, "<Elster>", true},
        {4, false, true, "<Elster>", false},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.art);
        Transferumschlag u([](QByteArray &t, const QString &) { t = t.toBase64(); return true; }, protokoll);
        u.iso1 = f.iso1;
        u.signieren = f.signieren;
        ASSERT_TRUE(u.erzeuge_datenteil(eingabedatei));
        ASSERT_TRUE(u.erzeuge_elster_xml(f.art, Jobwerte{"V", "D", "send-NoSig", "0"}));
        const QByteArray dekl = f.iso1 ? "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                                       : "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>";
        EXPECT_TRUE(u.xml_text.startsWith(dekl + f.wurzel)) << u.xml_text.left(300).toStdString();
        EXPECT_TRUE(u.sendekopie.startsWith(dekl + f.wurzel));
        const QByteArray empf = "<Testmerker>0</Testmerker><Empfaenger id=\"L\"><Ziel>CS</Ziel></Empfaenger><HerstellerID>";
        EXPECT_EQ(u.xml_text.contains(empf), f.empfaenger);
        EXPECT_EQ(u.xml_text.contains("Empfaenger"), f.empfaenger);
        EXPECT_EQ(u.transferkopf.empfaenger, f.empfaenger);
    }
}

// DatenGroesse is the length of "<DatenTeil>" and "</DatenTeil>" (11 + 12 = 23) plus the encrypted
// text. This encryptor appends a line feed when n is a non-zero multiple of 64, so n = 64 gives 23
// + 64 + 1 = 88.
TEST_F(TransferumschlagTest, DatenGroesseCountsTagsAndLineFeeds)
{
    for (int n : {0, 1, 63, 64, 65, 200}) {
        const QByteArray b64(n, 'A');
        Transferumschlag u([&](QByteArray &t, const QString &) { t = b64 + (n && n % 64 == 0 ? "\n" : ""); return true; },
                           protokoll);
        ASSERT_TRUE(u.erzeuge_datenteil(eingabedatei));
        const int erwartet = 23 + n + (n && n % 64 == 0 ? 1 : 0);
        EXPECT_EQ(u.transferkopf.datengroesse, QString::number(erwartet)) << n;
    }
}

// An input whose root is not DatenTeil, or that is not well formed, fails before any encryption,
// logs the reader's message and leaves datenteil_klar empty. A failing encryptor makes all three
// encrypting steps fail with no protocol line.
TEST_F(TransferumschlagTest, DataPartFailures)
{
    struct Fall {
        const char *inhalt;
        QStringList zeilen;  // the lines expected (a prefix check for the reader's text)
    };
    const Fall faelle[] = {
        {"<?xml version=\"1.0\"?><Elster><DatenTeil/></Elster>",
         {QStringLiteral("Das Dokument enthält nicht die erwartete Struktur."),
          QStringLiteral("\"Datenteil\" erwartet, Elster gefunden.")}},
        {"<DatenTeil><a></DatenTeil>", {QStringLiteral("Das Dokument enthält nicht die erwartete Struktur.\n")}},
    };
    for (const Fall &f : faelle) {
        AufzeichnendesProtokoll p;
        bool verschluesselt = false;
        // Records whether the encryption step was ever reached.
        Transferumschlag u([&](QByteArray &, const QString &) { verschluesselt = true; return true; }, p);
        schreibe(eingabedatei, f.inhalt);
        EXPECT_FALSE(u.erzeuge_datenteil(eingabedatei));
        EXPECT_FALSE(verschluesselt);
        ASSERT_EQ(p.zeilen.size(), f.zeilen.size()) << p.zeilen.join(u'|').toStdString();
        for (int i = 0; i < f.zeilen.size(); ++i)
            EXPECT_TRUE(p.zeilen[i].startsWith(f.zeilen[i])) << p.zeilen[i].toStdString();
        EXPECT_TRUE(u.datenteil_klar.isEmpty());
    }
    // A failing encryption leaves the data part empty; the reason is the encryptor's.
    AufzeichnendesProtokoll p;
    Transferumschlag u([](QByteArray &, const QString &) { return false; }, p);
    schreibe(eingabedatei, eingabe);
    EXPECT_FALSE(u.erzeuge_datenteil(eingabedatei));
    EXPECT_FALSE(u.erzeuge_datenlieferant(lieferant));
    EXPECT_FALSE(u.erzeuge_transportschluessel_tag(zertdatei));
    EXPECT_TRUE(p.zeilen.isEmpty());
    EXPECT_TRUE(u.datenteil_verschluesselt.isEmpty());
}

// A missing certificate file fails the step and leaves no element behind.
TEST_F(TransferumschlagTest, MissingTransportCertificateFails)
{
    Transferumschlag u(mitSchluesseln(s, protokoll), protokoll);
    EXPECT_FALSE(u.erzeuge_transportschluessel_tag(dir.filePath(QStringLiteral("fehlt.cer"))));
    EXPECT_TRUE(u.transportschluessel_element.isEmpty());
}

// On a mismatch lies_xml_element writes the root name it found into gefunden. For an unreadable
// file it writes the same error text that letzter_xml_lesefehler returns.
TEST_F(TransferumschlagTest, ReadRootElementAndWriteFile)
{
    QString gefunden;
    EXPECT_TRUE(lies_xml_element(eingabedatei, QStringLiteral("DatenTeil"), gefunden));
    EXPECT_FALSE(lies_xml_element(eingabedatei, QStringLiteral("Elster"), gefunden));
    EXPECT_EQ(gefunden, QStringLiteral("DatenTeil"));
    EXPECT_FALSE(lies_xml_element(dir.filePath(QStringLiteral("fehlt.xml")), QStringLiteral("DatenTeil"), gefunden));
    EXPECT_FALSE(gefunden.isEmpty());
    EXPECT_EQ(letzter_xml_lesefehler(), gefunden);

    // schreibe_datei creates the missing send/neu folders and writes the bytes unchanged,
    // including CRLF and the 8-bit byte.
    const QString ziel = dir.filePath(QStringLiteral("send/neu/SENDLB01.xml"));
    ASSERT_TRUE(schreibe_datei(QByteArray("a\r\n\xe4"), ziel));
    QFile f(ziel);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("a\r\n\xe4"));
}

// schreibe_nutzdatenblock keeps only the Nutzdatenblock elements inside DatenTeil, matched
// regardless of case, and switches the declared encoding to ISO-8859-1.
TEST_F(TransferumschlagTest, RewriteWithNutzdatenblockOnly)
{
    schreibe(eingabedatei, "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><DatenTeil><Kopf/>"
                           "<Nutzdatenblock><N>\xe4</N></Nutzdatenblock><NUTZDATENBLOCK><N>2</N></NUTZDATENBLOCK>"
                           "</DatenTeil>");
    AufzeichnendesProtokoll p;
    ASSERT_TRUE(schreibe_nutzdatenblock(eingabedatei, p));
    EXPECT_EQ(p.zeilen, QStringList{QStringLiteral("encoding=\"ISO-8859-15\" gegen \"ISO-8859-1\" getauscht")});
    QFile f(eingabedatei);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray neu = f.readAll();
    EXPECT_TRUE(neu.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    EXPECT_TRUE(neu.contains("<DatenTeil><Nutzdatenblock><N>\xe4</N></Nutzdatenblock><NUTZDATENBLOCK><N>2</N>"
                             "</NUTZDATENBLOCK></DatenTeil>"));
    EXPECT_FALSE(neu.contains("Kopf"));
    f.close();

    // Without an ISO-8859-15 declaration there is nothing to switch, so the call fails and logs
    // three lines.
    schreibe(eingabedatei, "<DatenTeil><Kopf/></DatenTeil>");
    AufzeichnendesProtokoll q;
    EXPECT_FALSE(schreibe_nutzdatenblock(eingabedatei, q));
    EXPECT_EQ(q.zeilen, (QStringList{QStringLiteral("Programmaufruf erfolgt mit /iso1"),
                                     QStringLiteral("Konnte encoding=\"ISO-8859-1\" nicht schreiben!"),
                                     QStringLiteral("Datei : ") + eingabedatei}));
}
