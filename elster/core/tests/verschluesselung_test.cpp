#include "elster/core/sb_fehler.h"
#include "elster/core/verschluesselung.h"
#include "elster/core/xml_dokument.h"

#include "platform/crypto/base64.h"
#include "platform/crypto/gzip.h"
#include "platform/crypto/umschlag.h"
#include "platform/crypto/tests/testpki.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace elster;
namespace cr = platform::crypto;

namespace {

class Verschluesselung : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        finanzamt = testpki::erzeuge(dir->path(), "finanzamt", "Testfinanzamt", "keyEncipherment");
        fremd = testpki::erzeuge(dir->path(), "fremd", "Unbeteiligt", "keyEncipherment");
        transport = testpki::erzeuge(dir->path(), "transport", "Transport", "keyEncipherment");
        // The tax office certificate file: Base64 of the DER, no header lines.
        const auto der = testpki::openssl({"x509", "-in", finanzamt.zertPem, "-outform", "DER"});
        testpki::schreibe(dir->filePath("finanz2.cer"), cr::base64_mit_zeilen(der.out));
    }
    static void TearDownTestSuite() { delete dir; }

    void SetUp() override
    {
        ASSERT_FALSE(finanzamt.zertPem.isEmpty());
        ASSERT_TRUE(codiere_datenteil(s, dir->filePath("finanz2.cer"), protokoll));
        ASSERT_TRUE(erzeuge_sessionkey(s, protokoll));
        s.transportZertifikat = testpki::openssl({"x509", "-in", transport.zertPem, "-outform", "DER"}).out;
        s.transportSchluessel = testpki::openssl({"pkey", "-in", transport.schluesselPem, "-outform", "DER"}).out;
        protokoll.zeilen.clear();
    }

    // An element as the authority sends it: gzip, enveloped under a key to a
    // certificate, Base64.
    static QString element(const QByteArray &klar, const QByteArray &key, const testpki::TestZertifikat &an)
    {
        QByteArray gz, iv, der;
        cr::packe_gzip(klar, gz);
        cr::erzeuge_zufall(iv, 8);
        cr::verschluessele_umschlag(gz, key, iv, {cr::Zertifikat::ausPem(testpki::lies(an.zertPem))}, der);
        return QString::fromLatin1(cr::base64_mit_zeilen(der));
    }

    static QTemporaryDir *dir;
    static testpki::TestZertifikat finanzamt, fremd, transport;
    TransferSchluessel s;
    AufzeichnendesProtokoll protokoll;
};
QTemporaryDir *Verschluesselung::dir = nullptr;
testpki::TestZertifikat Verschluesselung::finanzamt, Verschluesselung::fremd, Verschluesselung::transport;

} // namespace

TEST_F(Verschluesselung, OpensslDecryptsAndGunzipsAnEncryptedElement)
{
    const QByteArray klar = "<DatenTeil><Nutzdatenblock><Betrag>12,50 € & mehr</Betrag></Nutzdatenblock></DatenTeil>";
    QByteArray text = klar;
    ASSERT_TRUE(verschluessele_tag(s, text, "DatenTeil", protokoll));
    EXPECT_TRUE(protokoll.zeilen.isEmpty());
    EXPECT_TRUE(text.startsWith("MI"));
    for (const QByteArray &zeile : text.split('\n'))
        EXPECT_LE(zeile.size(), 64);

    QByteArray der;
    ASSERT_TRUE(cr::base64_lesen(text, der));
    ASSERT_TRUE(testpki::schreibe(dir->filePath("el.der"), der));
    const auto e = testpki::openssl({"cms", "-decrypt", "-inform", "DER", "-in", dir->filePath("el.der"), "-recip",
                                     finanzamt.zertPem, "-inkey", finanzamt.schluesselPem, "-binary"});
    ASSERT_EQ(e.exitCode, 0) << e.err.constData();
    const auto gunzip = testpki::run("gzip", {"-dc"}, e.out);
    ASSERT_EQ(gunzip.exitCode, 0) << gunzip.err.constData();
    EXPECT_EQ(gunzip.out, klar);

    // Two elements of one transfer: same key, fresh IV, so different bytes.
    QByteArray zweites = klar;
    ASSERT_TRUE(verschluessele_tag(s, zweites, "DatenTeil", protokoll));
    EXPECT_NE(zweites, text);
}

TEST_F(Verschluesselung, EncryptionFailuresGiveTheProtocolLines)
{
    s.finanzamtZertifikat = "kein Zertifikat";
    QByteArray text = "<x/>";
    EXPECT_FALSE(verschluessele_tag(s, text, "DatenLieferant", protokoll));
    EXPECT_EQ(text, "<x/>");
    EXPECT_EQ(protokoll.zeilen, QStringList({"Fehler beim Codieren Tag DatenLieferant #2007\nNicht zuordenbar",
                                      "Fehler : Verschlüsselung Tag DatenLieferant gescheitert!"}));
}

TEST_F(Verschluesselung, CertificateFileWithPemHeaderDoesNotDecode)
{
    testpki::schreibe(dir->filePath("pem.cer"), testpki::lies(finanzamt.zertPem));
    TransferSchluessel t;
    EXPECT_FALSE(codiere_datenteil(t, dir->filePath("pem.cer"), protokoll));
    EXPECT_FALSE(t.finanzamtZertifikatGelesen);
    EXPECT_EQ(protokoll.zeilen, QStringList({"Fehler #0001 beim codieren Datenteil", "Nicht zuordenbar"}));
    protokoll.zeilen.clear();
    EXPECT_TRUE(codiere_datenteil(t, dir->filePath("finanz2.cer"), protokoll));
    EXPECT_EQ(protokoll.zeilen, QStringList{"Finanzamt Zertifikat eingelesen"});
}

TEST_F(Verschluesselung, AnswerIsDecryptedAndStoredInPlainXml)
{
    // Supplier data and data part under the session key, enveloped to a
    // certificate we do not hold; the answer of a VAT return.
    const QString antwort = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Elster xmlns=\"http://www.elster.de/2002/XMLSchema\">"
                            "<TransferHeader><TransferTicket>tt123</TransferTicket>"
                            "<DatenLieferant>" + element("Muster;Koeln;", s.sessionkey, fremd) + "</DatenLieferant>"
                            "<TransportSchluessel>MIIgeheim</TransportSchluessel></TransferHeader>"
                            "<DatenTeil>" + element("<Nutzdaten><Text>O&apos;Neil &amp; Co &lt;1&gt;</Text></Nutzdaten>", s.sessionkey, fremd)
                            + "</DatenTeil></Elster>";
    const QString ziel = dir->filePath("send/RUECK01.xml");
    ASSERT_TRUE(werte_antwort_aus(antwort.toUtf8(), 2, ziel, s, protokoll)) << qPrintable(protokoll.zeilen.join('\n'));
    const QByteArray gespeichert = testpki::lies(ziel);
    EXPECT_TRUE(gespeichert.contains("<DatenLieferant>Muster;Koeln;</DatenLieferant>")) << gespeichert.constData();
    EXPECT_TRUE(gespeichert.contains("<Nutzdaten><Text>O\"Neil &amp; Co &lt;1&gt;</Text></Nutzdaten>")) << gespeichert.constData();
    EXPECT_TRUE(gespeichert.contains("<TransportSchluessel/>")) << gespeichert.constData();
    EXPECT_FALSE(gespeichert.contains("geheim"));
    XmlDokument d;
    EXPECT_TRUE(d.laden(gespeichert)) << qPrintable(d.fehler());
}

TEST_F(Verschluesselung, ProtocolRequestAnswerDecryptsNutzdatenWithTheTransportKey)
{
    const QString antwort = "<Elster><DatenLieferant>" + element("L;", s.sessionkey, fremd) + "</DatenLieferant>"
                            "<DatenTeil><Nutzdatenblock><Nutzdaten>" + element("<Lohnsteuerbescheinigung/>", "012345678901234567890123", transport)
                            + "</Nutzdaten></Nutzdatenblock></DatenTeil></Elster>";
    const QString ziel = dir->filePath("send/RUECKPR01.xml");
    ASSERT_TRUE(werte_antwort_aus(antwort.toUtf8(), 4, ziel, s, protokoll)) << qPrintable(protokoll.zeilen.join('\n'));
    EXPECT_TRUE(testpki::lies(ziel).contains("<Nutzdaten><Lohnsteuerbescheinigung/></Nutzdaten>"));
}

TEST_F(Verschluesselung, AnswerFailures)
{
    struct Fall {
        QString antwort;
        QStringList protokoll;
        int meldungen;
    };
    TransferSchluessel anderer;
    erzeuge_sessionkey(anderer, protokoll);
    const Fall faelle[] = {
        {"", {"Die Rückantwort der Finanzverwaltung ist leer"}, 0},
        {"<DatenTeil/>",
         {"Das Dokument enthält nicht die erwartete Struktur.", "\"Elster\" erwartet, DatenTeil gefunden.",
          "Fehler beim erzeugen Tag Datenlieferant"},
         0},
        {"<Elster><DatenTeil/></Elster>", {"Fehler beim erzeugen Tag Datenlieferant"}, 0},
        // Encrypted under another transfer's key.
        {"<Elster><DatenLieferant>" + element("x", anderer.sessionkey, fremd) + "</DatenLieferant></Elster>",
         {"Fehler beim entschlüsseln (Fehler : 8197 CONTENT_DECRYPTION_FAILED)", "Fehler beim erzeugen Tag Datenlieferant"},
         1},
        {"<Elster><DatenLieferant>MI%%%</DatenLieferant></Elster>",
         {"Fehler 1 beim base64 decodieren.", "Fehler beim erzeugen Tag Datenlieferant"}, 0},
    };
    for (const Fall &f : faelle) {
        protokoll.zeilen.clear();
        protokoll.boxen.clear();
        EXPECT_FALSE(werte_antwort_aus(f.antwort.toUtf8(), 1, dir->filePath("nie.xml"), s, protokoll));
        EXPECT_EQ(protokoll.zeilen, f.protokoll);
        EXPECT_EQ(protokoll.boxen.size(), f.meldungen);
        if (f.meldungen) {
            EXPECT_EQ(protokoll.boxen[0], "Fehler beim entschlüsseln ( Fehler : 8197 CONTENT_DECRYPTION_FAILED)");
        }
        EXPECT_FALSE(QFile::exists(dir->filePath("nie.xml")));
    }
}

TEST_F(Verschluesselung, DatenteilAndDatenpaket)
{
    QByteArray aus;
    entschluessele_datenteil(element("Liste", s.sessionkey, fremd).toLatin1(), aus, s, protokoll);
    EXPECT_EQ(aus, "Liste");
    entschluessele_datenteil("", aus, s, protokoll);
    EXPECT_EQ(protokoll.zeilen, QStringList{"Fehler: Datenteil leer ?"});

    cr::SpeicherEintrag e{cr::Zertifikat::ausPem(testpki::lies(fremd.zertPem)),
                          cr::PrivaterSchluessel::ausDer(
                              testpki::openssl({"pkey", "-in", fremd.schluesselPem, "-outform", "DER"}).out),
                          "fremd.pem"};
    protokoll.zeilen.clear();
    entschluessele_datenpaket(element("Paket", "abcdefghijklmnopqrstuvwx", fremd).toLatin1(), aus, e, protokoll);
    EXPECT_EQ(aus, "Paket");
    EXPECT_TRUE(protokoll.zeilen.isEmpty());
    entschluessele_datenpaket("MIxx", aus, std::nullopt, protokoll);
    EXPECT_EQ(protokoll.zeilen, QStringList{"Fehler : Konnte Zertifikat nicht lesen!"});
    protokoll.zeilen.clear();
    entschluessele_datenpaket(element("Paket", "abcdefghijklmnopqrstuvwx", finanzamt).toLatin1(), aus, e, protokoll);
    EXPECT_TRUE(aus.isEmpty());
    ASSERT_EQ(protokoll.zeilen.size(), 1);
    EXPECT_EQ(protokoll.zeilen[0], "Fehler beim decodieren Decryptor Datenpaket #2003\n" + sb_fehlertext(8195));
}

TEST_F(Verschluesselung, StoredAnswerReaders)
{
    const QString datei = dir->filePath("antwort.xml");
    testpki::schreibe(datei, "<Elster><TransferHeader><TransferTicket>t1</TransferTicket><Testmerker>700000004</Testmerker>"
                             "</TransferHeader><DatenTeil><DTStatus code=\"0\"/><TransferTicket>t2</TransferTicket></DatenTeil></Elster>");
    QString ticket, code, fehler;
    ASSERT_TRUE(lies_transferticket(datei, ticket, code, fehler));
    EXPECT_EQ(ticket, "t2");
    EXPECT_EQ(code, "0");
    QString merker;
    ASSERT_TRUE(lies_dtstatus(datei, merker, fehler));
    EXPECT_EQ(merker, "700000004");
    lies_antwort_ticket(datei, ticket, protokoll);
    EXPECT_EQ(ticket, "t2");
    EXPECT_FALSE(lies_dtstatus(dir->filePath("fehlt.xml"), merker, fehler));
    EXPECT_FALSE(fehler.isEmpty());
}

TEST(SbFehler, TextsAndNames)
{
    EXPECT_EQ(sb_fehlertext(8199), "Nicht zuordenbar");
    EXPECT_EQ(sb_fehlername(8199), "8199 NO_RECIPIENTS");
    EXPECT_EQ(sb_fehlertext(7955), "Fehler beim Lesen Signatur. (eventuell falsches/fehlendes Passwort)");
    EXPECT_EQ(sb_fehlername(8214), "8214 VERIFICATION_FAILED");
    EXPECT_EQ(sb_fehlername(8215), "8215");
    EXPECT_EQ(sb_fehlername(8202), "8202 falsche Schlüssellänge");
    EXPECT_EQ(fehlercode_hex(8201), "2009");
    EXPECT_EQ(fehlercode_hex(7955), "1F13");
}
