/*
 * Tests Signatur, which signs the DatenTeil of an envelope with the key from the signature file,
 * puts a SigUser element into the TransferHeader and logs every step to a recording protocol. Each
 * test gets a fresh temporary working folder holding the settings file and the signer's PKCS#12
 * file from a shared test PKI. The password is asked through a fixed dialog before signiere_xml
 * runs. Results are checked in three ways: turning SigUser back into clear text with ausBase64 and
 * handing the envelope to the testpeer verifier, comparing protocol lines and message boxes, and
 * in one test posting the envelope to a local peer.
 */
#include "elster/core/signatur.h"

#include "elster/core/verbindung.h"
#include "elster/testpeer/pruefung.h"
#include "elster/testpeer/testpeer.h"
#include "elster/testpeer/testpki.h"
#include "foundation/ui.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/pem.h>

using namespace elster;
namespace tp = elster::testpeer;

namespace {

// Built once on first call as a function-local static, so every test sees the same keys and
// certificates; the argument is the password that later opens the signer's file through
// FesterDialog.
const tp::TestPki &pki()
{
    static const tp::TestPki p = tp::TestPki::erzeugen("Richtig#1");
    return p;
}

// Returns an unsigned send-Auth envelope in ISO-8859-15 whose DatenTeil holds bytes above 0x7F and
// an escaped ampersand, so tests can see that signing leaves those bytes as they are. With
// mitEmpfaenger an Empfaenger element follows Testmerker, which changes where SigUser is inserted.
QByteArray umschlag(bool mitEmpfaenger = false)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><Elster>"
                      "<TransferHeader version=\"8\"><Verfahren>ElsterAnmeldung</Verfahren>"
                      "<DatenArt>LStA</DatenArt><Vorgang>send-Auth</Vorgang><Testmerker>700000004</Testmerker>")
           + (mitEmpfaenger ? "<Empfaenger id=\"L\"><Ziel>CS</Ziel></Empfaenger>" : "")
           + "<HerstellerID>00000</HerstellerID><DatenLieferant>QUJD</DatenLieferant>"
             "<Datei><Verschluesselung>PKCS#7v1.5</Verschluesselung></Datei></TransferHeader>"
             "<DatenTeil><Nutzdatenblock><Betrag>1234,56</Betrag><Name>M\xfcller &amp; S\xf6hne</Name>"
             "</Nutzdatenblock></DatenTeil></Elster>";
}

// The test stands in for the encryption of SigUser: Base64 of the clear text.
bool alsBase64(const QByteArray &klar, const QString &tag, QByteArray &aus)
{
    // Signatur may use this hook only for the SigUser tag; any other tag name fails the test.
    EXPECT_EQ(tag, QStringLiteral("SigUser"));
    aus = klar.toBase64();
    return true;
}

// Reverses alsBase64; the testpeer helpers use it to recover SigUser's clear text before
// verifying.
QByteArray ausBase64(const QByteArray &b)
{
    return QByteArray::fromBase64(b);
}

// Password dialog that answers with a fixed password and result. Whatever Signatur offers in
// passwort is recorded in angeboten before being overwritten, so tests can check what was
// pre-filled and whether the dialog was shown at all.
class FesterDialog : public SignaturPasswortDialog {
public:
    explicit FesterDialog(QString pw, bool ok = true) : pw_(std::move(pw)), ok_(ok) {}
    bool frage(QString &passwort) override
    {
        angeboten << passwort;
        passwort = pw_;
        // Returning false acts as the user cancelling the dialog.
        return ok_;
    }
    QStringList angeboten;

private:
    QString pw_;
    bool ok_;
};

// Each test gets its own temporary folder as konf1, with settings for signer id 7 and the signer's
// PKCS#12 file under elsterlink; protokoll collects step lines and message boxes.
class SignaturTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // konf1 ends with a slash because paths such as elsterlink/elsterlink.ini are appended to
        // it directly, as the expected message texts show.
        konf1 = dir.path() + QLatin1Char('/');
        QDir().mkpath(konf1 + QStringLiteral("elsterlink"));
        // SigUser_id, SigUser_Vorname and SigUser_Name reappear in the signed output as User id,
        // VorName and Name.
        schreibeIni("[signatur]\r\nSigUser_id=7\r\nSigUser_Vorname=Erika\r\nSigUser_Name=Mustermann\r\n");
        schreibe(QStringLiteral("elsterlink/sig_zorvi_elster.pfx"), pki().signiererPkcs12);
        // Created after the files are written; Signatur gets the working folder and the protocol
        // it reports into.
        sig = std::make_unique<Signatur>(konf1, protokoll);
        // Makes SigUser hold Base64 of its clear text, so the checks can read it back with
        // ausBase64.
        sig->verschluessele_tag = alsBase64;
    }

    void schreibe(const QString &name, const QByteArray &inhalt)
    {
        QFile f(konf1 + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
    }
    void schreibeIni(const QByteArray &inhalt) { schreibe(QStringLiteral("elsterlink/elsterlink.ini"), inhalt); }

    // The password comes first: if the dialog is cancelled or frage_signaturpasswort fails, xml
    // stays unsigned and false is returned; otherwise signiere_xml rewrites xml in place.
    bool signiereMit(const QString &passwort, QByteArray &xml)
    {
        FesterDialog d(passwort);
        if (!sig->frage_signaturpasswort(d))
            return false;
        return sig->signiere_xml(xml);
    }

    // Removed with its contents when the fixture is destroyed, so no settings or key file survives
    // a test.
    QTemporaryDir dir;
    QString konf1;
    AufzeichnendesProtokoll protokoll;
    foundation::RecordingUi ui;
    foundation::ScopedUi scoped{ui};
    std::unique_ptr<Signatur> sig;
};

} // namespace

// Follows the whole signing path: where SigUser lands in the header, the namespace on the root,
// unchanged 8-bit data, a signature over DatenTeil alone that verifies with the signer's
// certificate, the exact order of protocol lines, and the password being cleared afterwards.
TEST_F(SignaturTest, SignedEnvelopeVerifiesIndependently)
{
    QByteArray xml = umschlag();
    ASSERT_TRUE(signiereMit(QStringLiteral("Richtig#1"), xml)) << protokoll.zeilen.join(u'\n').toStdString();

    // Namespace on the root, SigUser before HerstellerID holding only Base64.
    EXPECT_TRUE(xml.contains("<Elster xmlns=\"http://www.elster.de/2002/XMLSchema\">")) << xml.toStdString();
    // SigUser must sit after Testmerker and before HerstellerID; ASSERT_GT 0 also stops the test
    // when it is missing, since indexOf then returns -1.
    const int su = xml.indexOf("<SigUser>");
    ASSERT_GT(su, 0);
    EXPECT_LT(su, xml.indexOf("<HerstellerID>"));
    EXPECT_GT(su, xml.indexOf("</Testmerker>"));
    // The envelope itself carries no Signature element; the signature only appears once
    // alsSigniert has decoded SigUser.
    EXPECT_FALSE(xml.contains("<Signature"));
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>"));
    // The data part keeps its 8-bit characters.
    EXPECT_TRUE(xml.contains("M\xfcller &amp; S\xf6hne"));

    // alsSigniert swaps SigUser's Base64 for its clear text, which holds the UserInfo and the XML
    // signature checked below.
    const QByteArray signiert = tp::alsSigniert(xml, ausBase64);
    const tp::Signaturbefund b = tp::pruefeSignatur(signiert, pki().signierer.certPem);
    EXPECT_TRUE(b.gueltig) << b.fehler.toStdString() << "\n" << signiert.toStdString();
    // Only the data part was signed.
    EXPECT_TRUE(b.signierteDaten.startsWith("<DatenTeil>")) << b.signierteDaten.toStdString();
    EXPECT_TRUE(b.signierteDaten.endsWith("</DatenTeil>"));
    EXPECT_FALSE(b.signierteDaten.contains("SigUser"));

    // Signature parameters and the signer as the authority expects them.
    EXPECT_TRUE(signiert.contains("Id=\"Sign1\""));
    EXPECT_TRUE(signiert.contains("http://www.w3.org/2000/09/xmldsig#rsa-sha1"));
    EXPECT_TRUE(signiert.contains("<XPath>ancestor-or-self::DatenTeil</XPath>"));
    EXPECT_TRUE(signiert.contains("<X509Certificate>"));
    // User id, VorName and Name come from the settings written in SetUp.
    EXPECT_TRUE(signiert.contains("<UserInfo><User id=\"7\"><VorName>Erika</VorName><Name>Mustermann</Name></User></UserInfo><Sig>"));

    // The protocol must hold exactly these lines in this order; any change in the wording or order
    // of Signatur's logging breaks this test.
    const QStringList erwartet = {
        QStringLiteral("<SigUser> in xml eingefügt."), QStringLiteral("Zuweisen der Signaturvariablen"),
        QStringLiteral("Prüfen der Signaturdatei"), QStringLiteral("Freigeben Signaturdatei"),
        QStringLiteral("XML wurde digital signiert"), QStringLiteral("Speichern der Signatur im XML"),
        QStringLiteral("Hole Tag SigUser zum verschlüsseln"), QStringLiteral("Schreibe verschlüsselten Tag SigUser"),
        QStringLiteral("Tag SigUser erzeugt und verschlüsselt"), QStringLiteral("XMl digital signiert und gespeichert")};
    EXPECT_EQ(protokoll.zeilen, erwartet);
    // No message box means no step reported an error.
    EXPECT_TRUE(protokoll.boxen.isEmpty());
    // The password is gone once the signature is made.
    EXPECT_FALSE(sig->hatPasswort());
}

// A change of one character inside DatenTeil, even in an element name, breaks the signature. A
// change in the header does not, because the reference selects only ancestor-or-self::DatenTeil.
TEST_F(SignaturTest, ChangesInsideAndOutsideTheSignedData)
{
    QByteArray xml = umschlag();
    ASSERT_TRUE(signiereMit(QStringLiteral("Richtig#1"), xml));
    const QByteArray signiert = tp::alsSigniert(xml, ausBase64);

    struct Fall {
        const char *alt;
        const char *neu;
        bool gueltig;
    };
    const Fall faelle[] = {
        {"1234,56", "1234,57", false},            // one character of the data part
        {"<Betrag>", "<Betrug>", false},          // an element name inside it
        {"700000004", "700000005", true},         // the header lies outside the signed data
    };
    for (const Fall &f : faelle) {
        QByteArray geaendert = signiert;
        // replace changes every occurrence. ASSERT_NE catches a case whose text is absent, which
        // would otherwise pass unnoticed for the valid case.
        geaendert.replace(f.alt, f.neu);
        ASSERT_NE(geaendert, signiert) << f.alt;
        EXPECT_EQ(tp::pruefeSignatur(geaendert, pki().signierer.certPem).gueltig, f.gueltig) << f.alt;
    }
    // Another signer's certificate does not verify it.
    EXPECT_FALSE(tp::pruefeSignatur(signiert, pki().finanzamt.certPem).gueltig);
}

TEST_F(SignaturTest, NamespaceIsAddedOnlyAfterSigning)
{
    QByteArray xml = umschlag();
    ASSERT_TRUE(signiereMit(QStringLiteral("Richtig#1"), xml));
    // With the namespace kept the data part is no longer what was signed.
    QByteArray mitNamespace = xml;
    // Adding 9, the length of "<SigUser>", gives the start of the Base64 text, and e is where it
    // ends. Only that text is decoded; everything else, including the root's xmlns, stays as it
    // is.
    const int a = mitNamespace.indexOf("<SigUser>") + 9;
    const int e = mitNamespace.indexOf("</SigUser>");
    mitNamespace = mitNamespace.left(a) + ausBase64(mitNamespace.mid(a, e - a)) + mitNamespace.mid(e);
    EXPECT_FALSE(tp::pruefeSignatur(mitNamespace, pki().signierer.certPem).gueltig);
    // Through alsSigniert the same envelope verifies, so the failure above comes from the kept
    // namespace and not from decoding.
    EXPECT_TRUE(tp::pruefeSignatur(tp::alsSigniert(xml, ausBase64), pki().signierer.certPem).gueltig);
}

// Posts a signed envelope that has an Empfaenger element to a local TestPeer through Verbindung.
// It checks that the peer found SigUser and verified the signature with the signer's certificate.
TEST_F(SignaturTest, PeerVerifiesThePostedEnvelope)
{
    tp::TestPeer peer;
    ASSERT_TRUE(peer.starte());
    // The peer gets the certificate to verify against and ausBase64 to open SigUser, the same as
    // the direct checks.
    peer.setzeSignaturpruefung(pki().signierer.certPem, ausBase64);
    QByteArray xml = umschlag(true);
    ASSERT_TRUE(signiereMit(QStringLiteral("Richtig#1"), xml));
    // With an Empfaenger element SigUser stands right before it.
    EXPECT_LT(xml.indexOf("<SigUser>"), xml.indexOf("<Empfaenger"));
    EXPECT_GT(xml.indexOf("<SigUser>"), xml.indexOf("</Testmerker>"));

    VerbindungsEinstellungen e;
    e.AutoVerbinden = true;
    // Only the first entry of the server table is filled, pointing at the peer on loopback with
    // the port the peer reports.
    e.servertabelle[0] = QStringLiteral("127.0.0.1");
    e.serverPort = peer.port();
    Verbindung v(e, protokoll);
    v.anfragepfad = QStringLiteral("/ElsterAnmeldung");
    ASSERT_TRUE(v.VerbindeServer(xml));
    const auto anfragen = peer.anfragen();
    // Exactly one recorded request means VerbindeServer posted the envelope once.
    ASSERT_EQ(anfragen.size(), 1u);
    EXPECT_TRUE(anfragen[0].struktur.hatSigUser);
    EXPECT_TRUE(anfragen[0].signaturGeprueft);
    EXPECT_TRUE(anfragen[0].signatur.gueltig) << anfragen[0].signatur.fehler.toStdString();
}

// Signing still works with only a surname in the settings and with iso1 set, and an input declared
// as ISO-8859-1 keeps that declaration.
TEST_F(SignaturTest, SignerWithoutFirstNameAndIso1)
{
    // Overwrites the SetUp settings after sig was created; the expected User element shows they
    // are read when signing, not at construction.
    schreibeIni("[signatur]\r\nSigUser_Name=Mustermann\r\n");
    sig->iso1 = true;
    QByteArray xml = umschlag();
    xml.replace("ISO-8859-15", "ISO-8859-1");
    ASSERT_TRUE(signiereMit(QStringLiteral("Richtig#1"), xml));
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    const QByteArray signiert = tp::alsSigniert(xml, ausBase64);
    // The id defaults to "1"; no VorName without a first name.
    EXPECT_TRUE(signiert.contains("<User id=\"1\"><Name>Mustermann</Name></User>")) << signiert.toStdString();
    EXPECT_TRUE(tp::pruefeSignatur(signiert, pki().signierer.certPem).gueltig);
}

// A wrong or empty password makes pruefe_signaturdatei fail with exactly one read-error box and no
// kept password, while the right one succeeds and keeps it. Signing afterwards with a wrong
// password fails, reports that the key was not loaded and clears the kept password.
TEST_F(SignaturTest, WrongPkcs12PasswordGivesTheReadError)
{
    const QString text = QStringLiteral("Fehler beim lese Signaturdatei #1F13\n"
                                        "Fehler beim Lesen Signatur. (eventuell falsches/fehlendes Passwort)");
    for (const QString &pw : {QStringLiteral("falsch"), QString()}) {
        AufzeichnendesProtokoll p;
        // A fresh Signatur and protocol for each password, so nothing carries over between the two
        // cases.
        Signatur s(konf1, p);
        FesterDialog d(pw);
        EXPECT_FALSE(s.pruefe_signaturdatei(d));
        EXPECT_EQ(p.boxen, QStringList{text});
        EXPECT_FALSE(s.hatPasswort());
    }
    FesterDialog richtig(QStringLiteral("Richtig#1"));
    EXPECT_TRUE(sig->pruefe_signaturdatei(richtig));
    // The dialog is never filled from memory.
    EXPECT_EQ(richtig.angeboten, QStringList{QString()});
    EXPECT_TRUE(sig->hatPasswort());

    QByteArray xml = umschlag();
    const QByteArray vorher = xml;
    // The first box comes from saving the signed data, not from reading the file, so the wrong
    // password is only noticed when the key is used.
    EXPECT_FALSE(signiereMit(QStringLiteral("falsch"), xml));
    EXPECT_EQ(protokoll.boxen.value(0), QStringLiteral("Speichern der signierten Daten fehlerhaft. (Key not loaded.)"));
    EXPECT_FALSE(sig->hatPasswort());
}

// Cancelling the dialog ends the check with false and leaves no protocol line and no box.
TEST_F(SignaturTest, CancelledDialogEndsWithoutMessage)
{
    FesterDialog d(QStringLiteral("Richtig#1"), false);
    EXPECT_FALSE(sig->pruefe_signaturdatei(d));
    EXPECT_TRUE(protokoll.zeilen.isEmpty());
    EXPECT_TRUE(protokoll.boxen.isEmpty());
}

// Signing without a settings file, with a blank user id, or without a surname fails and names the
// problem in the first message box; %1 in the expected text stands for konf1.
TEST_F(SignaturTest, MissingFilesAndSignerData)
{
    struct Fall {
        const char *ini;          // nullptr: no settings file
        const char *erwartet;     // first message box
    };
    const Fall faelle[] = {
        {nullptr, "Datei %1elsterlink/elsterlink.ini nicht vorhanden !"},
        {"[signatur]\r\nSigUser_id= \r\nSigUser_Name=X\r\n", "Zur Signatur muß eine USER-ID eingetragen werden."},
        {"[signatur]\r\nSigUser_id=1\r\n", "Zur Signatur muß ein USER-Name eingetragen werden."},
    };
    for (const Fall &f : faelle) {
        // Removes the file left by SetUp or the previous case, so each case sees only its own
        // settings.
        QFile::remove(konf1 + QStringLiteral("elsterlink/elsterlink.ini"));
        if (f.ini)
            schreibeIni(f.ini);
        AufzeichnendesProtokoll p;
        Signatur s(konf1, p);
        // signiere_xml is called without asking for a password, so these errors are found from the
        // settings alone.
        s.verschluessele_tag = alsBase64;
        QByteArray xml = umschlag();
        EXPECT_FALSE(s.signiere_xml(xml));
        EXPECT_EQ(p.boxen.value(0), QString::fromUtf8(f.erwartet).replace(QStringLiteral("%1"), konf1));
    }

    // No signature file: the check says where to put it.
    QFile::remove(konf1 + QStringLiteral("elsterlink/sig_zorvi_elster.pfx"));
    FesterDialog d(QStringLiteral("Richtig#1"));
    EXPECT_FALSE(sig->pruefe_signaturdatei(d));
    // The box ends with the elsterlink folder under konf1 as the place for the file. The dialog
    // was never shown, since angeboten stays empty.
    EXPECT_TRUE(protokoll.boxen.value(0).endsWith(QStringLiteral("Signaturdatei nach ") + konf1 + QStringLiteral("elsterlink")));
    EXPECT_TRUE(d.angeboten.isEmpty());

    // A file left in the system folder is moved to the working folder.
    schreibeIni("[signatur]\r\nSigUser_Name=Mustermann\r\n");
    // The file now lies directly in konf1 instead of under elsterlink; after the check,
    // signaturdatei names a file that exists.
    schreibe(QStringLiteral("sig_zorvi_elster.pfx"), pki().signiererPkcs12);
    EXPECT_TRUE(sig->pruefe_signaturdatei(d));
    EXPECT_TRUE(QFile::exists(sig->signaturdatei));
}

// The signature file may also be PEM: a PKCS#8 key encrypted with AES-256-CBC under the password,
// followed by the certificate, stored under the .pfx name.
TEST_F(SignaturTest, PemFileWithEncryptedKeyAndCertificate)
{
    // Key encrypted with the password, followed by its certificate.
    BIO *in = BIO_new_mem_buf(pki().signierer.keyPem.constData(), int(pki().signierer.keyPem.size()));
    // Read without a password callback; the assertion stops the test if the key PEM cannot be read
    // that way.
    EVP_PKEY *key = PEM_read_bio_PrivateKey(in, nullptr, nullptr, nullptr);
    BIO_free(in);
    ASSERT_NE(key, nullptr);
    BIO *out = BIO_new(BIO_s_mem());
    const char pw[] = "Pem-Pass";
    // The length leaves out the terminating zero of pw.
    PEM_write_bio_PKCS8PrivateKey(out, key, EVP_aes_256_cbc(), pw, int(sizeof pw - 1), nullptr, nullptr);
    char *data = nullptr;
    // data points into the BIO's own buffer, so the QByteArray copy is taken before BIO_free
    // releases it.
    const long len = BIO_get_mem_data(out, &data);
    const QByteArray pem = QByteArray(data, len) + pki().signierer.certPem;
    BIO_free(out);
    EVP_PKEY_free(key);
    schreibe(QStringLiteral("elsterlink/sig_zorvi_elster.pfx"), pem);

    QByteArray xml = umschlag();
    // The password given to the dialog decrypts the PEM key, and the result verifies with the same
    // certificate.
    ASSERT_TRUE(signiereMit(QStringLiteral("Pem-Pass"), xml)) << protokoll.boxen.join(u'|').toStdString();
    EXPECT_TRUE(tp::pruefeSignatur(tp::alsSigniert(xml, ausBase64), pki().signierer.certPem).gueltig);
}
