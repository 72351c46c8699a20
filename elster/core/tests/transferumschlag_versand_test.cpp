// Envelopes of every kind built with the real keys, signed where the kind
// says so, posted through the connection to the local test peer.
#include "elster/core/transferumschlag.h"

#include "elster/core/signatur.h"
#include "elster/core/verbindung.h"
#include "elster/core/verschluesselung.h"
#include "elster/testpeer/testpeer.h"
#include "elster/testpeer/testpki.h"
#include "elster/testpeer/umschlagpruefung.h"
#include "foundation/ui.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace elster;
namespace tp = elster::testpeer;

namespace {

// Built on the first call and shared by every test in the process. FesterDialog answers the
// password question with the same string given here, and SetUp writes this PKI's signer PKCS#12
// into the configuration directory.
const tp::TestPki &pki()
{
    static const tp::TestPki p = tp::TestPki::erzeugen("Richtig#1");
    return p;
}

// One transport key pair for the whole process. SetUp writes its certificate to zorvi.cer as bare
// Base64 and puts the DER of the certificate and key into the fixture's TransferSchluessel.
const tp::TestSchluessel &transport()
{
    static const tp::TestSchluessel t = tp::erzeugeSchluessel("Transport");
    return t;
}

// Turns PEM text into DER. Every line starting with "-----" (the BEGIN and END markers) is
// dropped, the remaining lines are trimmed and joined, and the joined Base64 is decoded. A marker
// line, two body lines and a marker line thus give the decoded bytes of the two body lines; input
// without body lines gives an empty array.
QByteArray pemKoerper(const QByteArray &pem)
{
    QByteArray b;
    for (const QByteArray &z : pem.split('\n'))
        if (!z.startsWith("-----"))
            b += z.trimmed();
    return QByteArray::fromBase64(b);
}

// One row of the send table: the art number handed to erzeuge_elster_xml, the job values whose
// vorgang decides in baue whether to sign, and the path the connection appends after
// "/Elster2/EMS".
struct Art {
    int art;
    Jobwerte werte;
    QString anfragepfad;
};

// Signed kinds carry "send-Auth" in Vorgang; the fetch always signs.
const std::vector<Art> &arten()
{
    // Kinds that may go either way appear twice, once with a NoSig and once with an Auth Vorgang,
    // while kind 4 appears only unsigned. Kinds 8 and 9 use their own Verfahren but post to the
    // same path as kinds 1 and 2.
    static const std::vector<Art> a{
        {1, {"ElsterAnmeldung", "LStA", "send-NoSig", "700000004"}, "/ElsterAnmeldung"},
        {1, {"ElsterAnmeldung", "LStA", "send-Auth", "700000004"}, "/ElsterAnmeldung"},
        {2, {"ElsterAnmeldung", "UStVA", "send-NoSig", "0"}, "/ElsterAnmeldung"},
        {2, {"ElsterAnmeldung", "UStVA", "send-Auth", "0"}, "/ElsterAnmeldung"},
        {3, {"ElsterLohn", "LStB", "send-NoSig-Offline", "220000000"}, "/ElsterLohn"},
        {3, {"ElsterLohn", "LStB", "send-Auth-Offline", "220000000"}, "/ElsterLohn"},
        {4, {"ElsterLohn", "LStB", "send-NoSig", "000000000"}, "/ElsterLohn"},
        {8, {"ElsterLohn2", "DUeAnmelden", "send-NoSig", "700000001"}, "/ElsterAnmeldung"},
        {8, {"ElsterLohn2", "DUeAnmelden", "send-Auth", "700000001"}, "/ElsterAnmeldung"},
        {9, {"ElsterLohn2", "DUeAbmelden", "send-NoSig", "0"}, "/ElsterAnmeldung"},
        {9, {"ElsterLohn2", "DUeAbmelden", "send-Auth", "0"}, "/ElsterAnmeldung"},
        {12, {"ElsterDatenabholung", "ElsterLohn2Daten", "send-Auth", "0"}, "/ElsterDatenabholung"},
        {13, {"ElsterDatenabholung", "ElsterLohn2Daten", "send-Auth", "0"}, "/ElsterDatenabholung"},
        {14, {"ElsterDatenabholung", "ElsterLohn2Daten", "send-Auth", "700000001"}, "/ElsterDatenabholung"},
        {16, {"ElsterDatenabholung", "ElsterLohn2Daten", "send-Auth", "0"}, "/ElsterDatenabholung"},
    };
    return a;
}

// Contents of LSTA01.xml: a Latin-9 document with bytes above 0x7F and an escaped ampersand. Any
// re-encoding or unescaping along the way would change the bytes the peer decrypts.
const QByteArray eingabe =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>"
    "<DatenTeil><Nutzdatenblock><Nutzdaten><Name>M\xfcller &amp; S\xf6hne</Name><Betrag>1234,56</Betrag>"
    "</Nutzdaten></Nutzdatenblock></DatenTeil>";
// The DatenTeil's inner content, without the declaration or the DatenTeil tags. The peer must
// decrypt the envelope's DatenTeil to exactly these bytes.
const QByteArray klarerInhalt =
    "<Nutzdatenblock><Nutzdaten><Name>M\xfcller &amp; S\xf6hne</Name><Betrag>1234,56</Betrag>"
    "</Nutzdaten></Nutzdatenblock>";

// Answers every password question with the fixed string and reports success, so signing runs
// without a user.
class FesterDialog : public SignaturPasswortDialog {
public:
    bool frage(QString &passwort) override
    {
        passwort = QStringLiteral("Richtig#1");
        return true;
    }
};

class VersandTest : public ::testing::Test {
protected:
    // Order matters here. The configuration files must exist before baue reads them, and the
    // session key must be in s before any test hands s to mitSchluesseln.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        konf1 = dir.path() + QLatin1Char('/');
        QDir().mkpath(konf1 + QStringLiteral("elsterlink"));
        schreibe(QStringLiteral("elsterlink/elsterlink.ini"),
                 "[signatur]\r\nSigUser_id=7\r\nSigUser_Vorname=Erika\r\nSigUser_Name=Mustermann\r\n");
        schreibe(QStringLiteral("elsterlink/sig_zorvi_elster.pfx"), pki().signiererPkcs12);
        schreibe(QStringLiteral("elsterlink/zorvi.cer"), transport().certDer.toBase64());
        schreibe(QStringLiteral("LSTA01.xml"), eingabe);

        s.finanzamtZertifikat = pki().finanzamt.certDer;
        // The finance-office certificate is marked as already read, and the transport key is
        // stored as DER taken from its PEM.
        s.finanzamtZertifikatGelesen = true;
        s.transportZertifikat = transport().certDer;
        s.transportSchluessel = pemKoerper(transport().keyPem);
        ASSERT_TRUE(erzeuge_sessionkey(s, protokoll));

        ASSERT_TRUE(peer.starte());
        // The peer gets the finance-office private key to open the encrypted elements, and the
        // signer certificate to check signatures.
        peer.setzeFinanzamtSchluessel(pki().finanzamt.keyPem);
        peer.setzeSignaturpruefung(pki().signierer.certPem, {});
        // AutoVerbinden avoids the internet question, and entry 0 of the server table points at
        // the loopback peer on the port it chose.
        e.AutoVerbinden = true;
        e.servertabelle[0] = QStringLiteral("127.0.0.1");
        e.serverPort = peer.port();
    }

    // Writes a file under konf1, whose directories must already exist. A failed open records a
    // fatal failure and returns from this helper only, so SetUp continues.
    void schreibe(const QString &name, const QByteArray &inhalt)
    {
        QFile f(konf1 + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
    }

    // The job's order: supplier, data part, transport certificate, envelope,
    // then the signature when the operation is an authenticated one.
    bool baue(Transferumschlag &u, const Art &a)
    {
        // This is a prefix test, so "send-Auth-Offline" signs as well. The && chain stops at the
        // first failing step, and baue then returns false.
        u.signieren = a.werte.vorgang.startsWith(QLatin1String("send-Auth"));
        if (!(u.erzeuge_datenlieferant(QStringLiteral("Muster Bau GmbH;Musterstadt"))
              && u.erzeuge_datenteil(konf1 + QStringLiteral("LSTA01.xml"))
              && u.erzeuge_transportschluessel_tag(konf1 + QStringLiteral("elsterlink/zorvi.cer"))
              && u.erzeuge_elster_xml(a.art, a.werte)))
            return false;
        if (!u.signieren)
            return true;
        Signatur sig(konf1, protokoll);
        // The signer's element encryption goes through this hook, under the same session key as
        // every other element. The plain text is copied into b64 first because verschluessele_tag
        // works on that buffer.
        sig.verschluessele_tag = [this](const QByteArray &klar, const QString &tag, QByteArray &b64) {
            b64 = klar;
            return verschluessele_tag(s, b64, tag, protokoll);
        };
        FesterDialog d;
        // The password is asked first; the signature is then made over u.xml_text, the text poste
        // sends.
        return sig.frage_signaturpasswort(d) && sig.signiere_xml(u.xml_text);
    }

    // Each call uses a fresh Verbindung on the fixture's settings, and EXPECT lets a failed send
    // still return what the peer saw. The peer keeps every request of the fixture, so the last one
    // belongs to this call; an empty list gives a default Anfrage.
    tp::Anfrage poste(const QByteArray &xml, const QString &pfad, QByteArray *antwort = nullptr)
    {
        Verbindung v(e, protokoll);
        v.anfragepfad = pfad;
        EXPECT_TRUE(v.VerbindeServer(xml));
        if (antwort)
            *antwort = v.antworttext;
        const auto anfragen = peer.anfragen();
        return anfragen.empty() ? tp::Anfrage{} : anfragen.back();
    }

    QTemporaryDir dir;
    QString konf1;
    TransferSchluessel s;
    AufzeichnendesProtokoll protokoll;
    foundation::RecordingUi ui;
    // Installs the recording UI for the fixture's lifetime. Being declared after ui, it is
    // destroyed first.
    foundation::ScopedUi scoped{ui};
    tp::TestPeer peer;
    VerbindungsEinstellungen e;
};

} // namespace

// Every table row is built, posted and checked on the peer's side. The path, envelope check,
// recovered content key, decrypted DatenTeil and signature state must all match what was built.
TEST_F(VersandTest, PeerAcceptsEveryKindSignedAndUnsigned)
{
    for (const Art &a : arten()) {
        SCOPED_TRACE(a.art);
        SCOPED_TRACE(a.werte.vorgang.toStdString());
        Transferumschlag u(mitSchluesseln(s, protokoll), protokoll);
        ASSERT_TRUE(baue(u, a)) << protokoll.zeilen.join(u'\n').toStdString();
        QByteArray antwort;
        const tp::Anfrage r = poste(u.xml_text, a.anfragepfad, &antwort);
        EXPECT_EQ(r.pfad, "/Elster2/EMS" + a.anfragepfad.toLatin1());
        ASSERT_TRUE(r.umschlagGeprueft);
        EXPECT_TRUE(r.umschlag.ok) << r.umschlag.fehler.join(u'\n').toStdString();
        // The peer recovered the content key with the finance-office private key, and it must
        // equal the session key the envelope was built with.
        EXPECT_EQ(r.umschlag.inhaltsschluessel, s.sessionkey);
        EXPECT_EQ(r.umschlag.elemente.value(QStringLiteral("DatenTeil")).klartext, klarerInhalt);
        EXPECT_EQ(r.umschlag.signiert, u.signieren);
        EXPECT_EQ(r.signaturGeprueft, u.signieren);
        if (u.signieren) {
            EXPECT_TRUE(r.signatur.gueltig) << r.signatur.fehler.toStdString();
            // SigUser opened with the same key names the signer.
            EXPECT_TRUE(r.umschlag.elemente.value(QStringLiteral("SigUser")).klartext.contains("<Name>Mustermann</Name>"));
            // The sent copy was taken before signing.
            EXPECT_FALSE(u.sendekopie.contains("SigUser"));
            EXPECT_TRUE(u.sendekopie.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><Elster><"));
        }
        EXPECT_TRUE(u.sendekopie.contains("<DatenTeil>" + klarerInhalt + "</DatenTeil>"));

        // The answer comes back under the transfer's content key.
        QByteArray klar;
        AufzeichnendesProtokoll p;
        // The peer's answer is decrypted with the same TransferSchluessel. A fresh protocol keeps
        // its lines apart from the build log.
        EXPECT_TRUE(entschluessele_elemente(antwort, klar, true, QStringLiteral("DatenTeil"), s, p))
            << p.zeilen.join(u'\n').toStdString();
        // The plain text stands escaped inside the element, as the evaluation expects.
        if (a.art != 4)
            EXPECT_TRUE(klar.contains("&lt;Betrag&gt;1234,56&lt;/Betrag&gt;")) << klar.toStdString();
        // The answers the jobs decrypt and store themselves.
        if (a.art == 1 || a.art == 2 || a.art == 4) {
            // Kinds 1, 2 and 4 are evaluated into their own file, for example antwort4.xml for
            // kind 4. That file must hold the amount unescaped and the supplier line as it was
            // sent.
            const QString ziel = dir.filePath(QStringLiteral("antwort%1.xml").arg(a.art));
            ASSERT_TRUE(werte_antwort_aus(antwort, a.art, ziel, s, p)) << p.zeilen.join(u'\n').toStdString();
            QFile f(ziel);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray gespeichert = f.readAll();
            EXPECT_TRUE(gespeichert.contains("<Betrag>1234,56</Betrag>")) << gespeichert.toStdString();
            EXPECT_TRUE(gespeichert.contains("<DatenLieferant>Muster Bau GmbH;Musterstadt</DatenLieferant>"))
                << gespeichert.toStdString();
        }
    }
}

TEST_F(VersandTest, OneChangedCharacterOfTheDataPartBreaksTheSignature)
{
    // Row 1 is kind 1 signed. It is sent once unchanged to show that the signature holds, then
    // again with one byte of the DatenTeil changed.
    const Art &a = arten()[1];
    Transferumschlag u(mitSchluesseln(s, protokoll), protokoll);
    ASSERT_TRUE(baue(u, a));
    const tp::Anfrage gut = poste(u.xml_text, a.anfragepfad);
    ASSERT_TRUE(gut.signatur.gueltig) << gut.signatur.fehler.toStdString();

    QByteArray xml = u.xml_text;
    // indexOf gives the start of "<DatenTeil>", which is 11 characters long, so +40 lands 29
    // characters into the element's content. An 'A' becomes 'B' and anything else becomes 'A', so
    // the byte always differs.
    const qsizetype i = xml.indexOf("<DatenTeil>") + 40;
    xml[i] = xml[i] == 'A' ? 'B' : 'A';
    QByteArray antwort;
    const tp::Anfrage r = poste(xml, a.anfragepfad, &antwort);
    ASSERT_TRUE(r.signaturGeprueft);
    EXPECT_FALSE(r.signatur.gueltig);
    EXPECT_TRUE(antwort.contains("<Code>610101200</Code>"));
}

TEST_F(VersandTest, PeerFindsAnElementUnderAnotherContentKey)
{
    // Only the Transportschluessel element is encrypted under a second session key, and all the
    // others under the right one. The peer must report the mismatch and answer without the
    // supplier data.
    TransferSchluessel anders = s;
    ASSERT_TRUE(erzeuge_sessionkey(anders, protokoll));
    ASSERT_NE(anders.sessionkey, s.sessionkey);
    const TagVerschluesseler richtig = mitSchluesseln(s, protokoll);
    const TagVerschluesseler falsch = mitSchluesseln(anders, protokoll);
    Transferumschlag u(
        [&](QByteArray &t, const QString &tag) {
            return tag == QLatin1String("Transportschluessel") ? falsch(t, tag) : richtig(t, tag);
        },
        protokoll);
    ASSERT_TRUE(baue(u, arten()[0]));
    QByteArray antwort;
    const tp::Anfrage r = poste(u.xml_text, arten()[0].anfragepfad, &antwort);
    EXPECT_FALSE(r.umschlag.ok);
    EXPECT_EQ(r.umschlag.fehler, QStringList{QStringLiteral("TransportSchluessel: anderer Inhaltsschlüssel")});
    EXPECT_TRUE(antwort.contains("anderer Inhaltsschl")) << antwort.toStdString();
    EXPECT_FALSE(antwort.contains("<DatenLieferant>"));
}

// Calls pruefeUmschlag directly, without the network. A good envelope passes, and each single
// damage below must fail with its own message.
TEST_F(VersandTest, PeerRejectsBrokenEnvelopes)
{
    Transferumschlag u(mitSchluesseln(s, protokoll), protokoll);
    ASSERT_TRUE(baue(u, arten()[0]));
    const QByteArray gut = u.xml_text;
    ASSERT_TRUE(tp::pruefeUmschlag(gut, pki().finanzamt.keyPem).ok);

    // Drops the 11 bytes of "<DatenTeil>" and the 12 of "</DatenTeil>", so only the Base64 body is
    // left.
    const QByteArray daten = u.datenteil_verschluesselt.mid(11, u.datenteil_verschluesselt.size() - 23);
    // Rewraps the body to 76-character lines: newlines are removed, then one is inserted every 77
    // positions from 76 on, since each insertion shifts the rest by one. For example, 200
    // characters give lines of 76, 76 and 48.
    QByteArray zeilen76 = daten;
    zeilen76.replace('\n', QByteArray());
    for (qsizetype i = 76; i < zeilen76.size(); i += 77)
        zeilen76.insert(i, '\n');

    struct Fall {
        const char *name;
        QByteArray vorher, nachher;
        const char *fehler;
    };
    // Each case replaces every occurrence of vorher with nachher and expects a message containing
    // fehler. The Vorgang case claims a signature the envelope lacks, and the Testmerker case puts
    // a non-digit in.
    const Fall faelle[] = {
        {"Groesse", "<DatenGroesse>" + u.transferkopf.datengroesse.toLatin1(), "<DatenGroesse>1", "DatenGroesse"},
        {"Reihenfolge", "<Verfahren>ElsterAnmeldung</Verfahren><DatenArt>LStA</DatenArt>",
         "<DatenArt>LStA</DatenArt><Verfahren>ElsterAnmeldung</Verfahren>", "TransferHeader enthält"},
        {"Empfaenger", "<HerstellerID>", "<Empfaenger id=\"L\"><Ziel>CS</Ziel></Empfaenger><HerstellerID>",
         "Empfaenger außerhalb der Datenabholung"},
        {"Kompression", "<Kompression>GZIP", "<Kompression>ZIP", "Kompression nicht GZIP"},
        {"Namensraum", "<Elster xmlns=\"http://www.elster.de/2002/XMLSchema\">", "<Elster>", "Namensraum"},
        {"Klartext", u.DatenLieferant, "<DatenLieferant><Name>X</Name></DatenLieferant>", "DatenLieferant enthält Elemente"},
        {"Zeilen", daten, zeilen76, "DatenTeil: Base64 nicht in Zeilen"},
        {"Schema", "<Elster xmlns=\"http://www.elster.de/2002/XMLSchema\">",
         "<Elster xmlns=\"http://www.elster.de/2002/XMLSchema\" xsi:schemaLocation=\"x\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">",
         "Schema-Angabe passt nicht zur Art"},
        {"Vorgang", "send-NoSig", "send-Auth", "Vorgang passt nicht zur Signatur"},
        {"Testmerker", "<Testmerker>700000004", "<Testmerker>7x", "Testmerker"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        QByteArray xml = gut;
        // Without the original text, replace would change nothing and the case would only test the
        // good envelope.
        ASSERT_TRUE(xml.contains(f.vorher));
        xml.replace(f.vorher, f.nachher);
        const tp::Umschlagbefund b = tp::pruefeUmschlag(xml, pki().finanzamt.keyPem);
        EXPECT_FALSE(b.ok);
        EXPECT_TRUE(b.fehler.join(u'\n').contains(QString::fromUtf8(f.fehler))) << b.fehler.join(u'\n').toStdString();
    }
    // Elements for another tax office's key do not open.
    EXPECT_FALSE(tp::pruefeUmschlag(gut, pki().signierer.keyPem).ok);
}
