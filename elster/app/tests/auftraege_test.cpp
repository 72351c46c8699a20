// The filing jobs end to end against the local test peer: dialog, checks,
#include "elster/app/tests/app_test_support.h"
// envelope, post, stored answer and sent copy, status of the period and the
// protocol in the screen file.
#include "elster/app/auftraege.h"

#include "elster/app/d_param.h"
#include "elster/app/jobrahmen.h"
#include "elster/app/passwortdialog.h"
#include "elster/app/protokollausgabe.h"
#include "elster/app/startwerte.h"
#include "elster/core/einstellungen.h"
#include "elster/core/protokoll.h"
#include "elster/core/status.h"
#include "elster/core/xml_dokument.h"
#include "elster/testpeer/testpeer.h"
#include "elster/testpeer/testpki.h"
#include "foundation/ausgabe.h"
#include "foundation/tests/ausgabe_doubles.h"
#include "foundation/tests/installation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QRegularExpression>

#include <memory>

using namespace elster_app;

namespace {

using elster_app_test::app;

QByteArray lies(const QString &pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The keys of the test run, made once (RSA key generation takes a moment).
const elster::testpeer::TestPki &pki()
{
    static const elster::testpeer::TestPki p = elster::testpeer::TestPki::erzeugen();
    return p;
}

// One input data file of the payroll or accounting program.
QByteArray datenteil(const char *art, const char *version)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\r\n<DatenTeil>\r\n<Nutzdatenblock>\r\n"
                      "<NutzdatenHeader version=\"9\"><NutzdatenTicket>1</NutzdatenTicket>"
                      "<Empfaenger id=\"F\">9198</Empfaenger>"
                      "<Hersteller><ProduktName>Zorvi Lohn</ProduktName><ProduktVersion>13.1</ProduktVersion></Hersteller>"
                      "<DatenLieferant>Muster Bau GmbH;Musterstadt;</DatenLieferant></NutzdatenHeader>\r\n"
                      "<Nutzdaten><Anmeldungssteuern art=\"")
        + art + "\" version=\"" + version
        + "\"><DatenLieferant><Name>Muster Bau GmbH</Name><Strasse>M\xfchlenweg 3</Strasse>"
          "<PLZ>12345</PLZ><Ort>Musterstadt</Ort></DatenLieferant><Erstellungsdatum>20130110</Erstellungsdatum>"
          "<Steuerfall><Zeitraum>01</Zeitraum><Kz42>1234.56</Kz42></Steuerfall></Anmeldungssteuern></Nutzdaten>\r\n"
          "</Nutzdatenblock>\r\n</DatenTeil>\r\n";
}

const QByteArray kJahresdatei = "[NutzdatenHeader]\r\nLieferantName=Muster Bau GmbH\r\nLieferantAp=Anna Muster\r\n"
                                "LieferantTelefon=0123 45678\r\nLieferantEMail=buero@muster-bau.example\r\n"
                                "LieferantOrt=Musterstadt\r\nLieferantPLZ=12345\r\nLieferantStrasse=Am Weg 3\r\n"
                                "LieferantLand=Deutschland\r\n[ledgazeitraum]\r\nperiode01=01/2013\r\n";

// The signature password as the user types it.
class TestPasswort : public elster::SignaturPasswortDialog {
public:
    int fragen = 0;
    bool frage(QString &passwort) override
    {
        ++fragen;
        passwort = QString::fromLatin1(pki().pkcs12Passwort);
        return true;
    }
};

struct Fall {
    const char *name;
    int art;
    bool test;
    const char *ordner;  // year folder below the installation
    const char *eingabe; // input file, its sent copy and its answer
    const char *sende;
    const char *antwort;
    const char *datenart;
    char status;         // in the status file for period 01
    bool klare_antwort;  // the answer is stored decrypted
};

class Auftraege_ : public ::testing::TestWithParam<Fall> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(elster_app_test::programmstart_im_testmodus());
        elster::einstellungen = {};
        elster::protokoll_liste.clear();
        geraete.wahl.ok = true;
        geraete.wahl.bildschirm = true;
        foundation::AusgabeUmgebung &u = foundation::ausgabe3().umgebung();
        u.dialoge = &geraete;
        u.browser = &browser;

        peer.setzeFinanzamtSchluessel(pki().finanzamt.keyPem);
        ASSERT_TRUE(peer.starte());
        QDir(inst.path()).mkpath(QStringLiteral("Zorvi/elsterlink"));
        inst.write(QStringLiteral("Zorvi/elsterlink/finanz2.cer"), pki().finanzamt.certDer.toBase64() + "\r\n");
        inst.write(QStringLiteral("Zorvi/elsterlink/Elsterlink.ini"),
                   "[install]\r\nAutoVerbinden=1\r\nTestURL=http://127.0.0.1:" + QByteArray::number(peer.port()) + "\r\n");
        for (const char *ordner : {"Zorvi/lohn/001/2013", "Zorvi/ELSTER/001/2013"}) {
            QDir(inst.path()).mkpath(QString::fromLatin1(ordner));
            inst.write(QString::fromLatin1(ordner) + "/elsterlink.ini", kJahresdatei);
        }
        inst.write("Zorvi/lohn/001/2013/LSTA01.xml", datenteil("LStA", "201301"));
        inst.write("Zorvi/ELSTER/001/2013/USTVA01.xml", datenteil("UStVA", "201301"));
        inst.write("Zorvi/ELSTER/001/2013/DFV01.xml", datenteil("UStVA", "201301"));
        inst.write("Zorvi/lohn/001/2013/LSTB01.xml", datenteil("LStB", "201301"));
        inst.write("Zorvi/lohn/001/2013/elo2an01.xml", datenteil("DUeAnmelden", "201301"));
        inst.write("Zorvi/lohn/001/2013/elo2ab01.xml", datenteil("DUeAbmelden", "201301"));

        rahmen = std::make_unique<Uebertragungsrahmen>(drucker, passwort);
        auftraege = std::make_unique<Auftraege>(*rahmen, nullptr);
        auftraege->zeige_wahl = [this](elster::TfWahl &wahl) {
            dialoge << wahl.art;
            wahl.cBoxTestmerker->setCurrentIndex(test ? 1 : 0);
            wahl.btnsaveClick();
            return wahl.result() == QDialog::Accepted;
        };
        auftraege->waehle_signaturzertifikat = [] { return false; };
        auftraege->frage_monatsliste = [this] { ++monatslisten; };
    }
    void TearDown() override
    {
        foundation::AusgabeUmgebung &u = foundation::ausgabe3().umgebung();
        u.dialoge = nullptr;
        u.browser = nullptr;
        qunsetenv("AUTOTEST");
    }

    // The screen file with the installation folder, the date and the time masked.
    QByteArray protokoll(const char *ist_name)
    {
        const QByteArray roh = lies(foundation::ausgabe3().bildschirmdatei());
        QString text = QString::fromLatin1(roh);
        text.replace(inst.path(), QStringLiteral("<INST>"));
        text.replace(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")), QStringLiteral("TT.MM.JJJJ"));
        text.replace(QRegularExpression(QStringLiteral("\\b\\d\\d:\\d\\d(:\\d\\d)?\\b")), QStringLiteral("hh:mm"));
        const QByteArray maskiert = text.toLatin1();
        QFile kopie(QStringLiteral(TEST_BINARY_DIR "/") + ist_name);
        if (kopie.open(QIODevice::WriteOnly))
            kopie.write(maskiert);
        return maskiert;
    }

    // The messages and questions the user saw (not the progress bar).
    QStringList meldungen()
    {
        QStringList m;
        for (const QString &e : inst.ui().events)
            if (e.startsWith(QLatin1String("message|")) || e.startsWith(QLatin1String("question|")))
                m << e;
        return m;
    }

    QChar status(int art) const
    {
        return elster::lies_rueckgabestatus(art, QStringLiteral("001"), QStringLiteral("2013")).at(0);
    }

    Installation inst;
    foundation::test::FakeDialoge geraete;
    foundation::test::FakeBrowser browser;
    elster::testpeer::TestPeer peer;
    DruckerProtokoll drucker;
    TestPasswort passwort;
    // Made once the installation's configuration is read (the signature file's place).
    std::unique_ptr<Uebertragungsrahmen> rahmen;
    std::unique_ptr<Auftraege> auftraege;
    bool test = false;
    QList<int> dialoge;
    int monatslisten = 0;
};

TEST_P(Auftraege_, EndToEndAgainstThePeer)
{
    const Fall &f = GetParam();
    test = f.test;
    auftraege->fuehre_aus(f.art);
    EXPECT_EQ(meldungen(), QStringList{});
    EXPECT_EQ(dialoge, QList<int>{f.art});

    // One post of the kind's header values, sound in every encrypted element.
    const auto anfragen = peer.anfragen();
    ASSERT_EQ(anfragen.size(), 1u);
    EXPECT_EQ(anfragen[0].struktur.datenart, QByteArray(f.datenart));
    EXPECT_TRUE(anfragen[0].umschlag.ok) << anfragen[0].umschlag.fehler.join("; ").toStdString();

    const QString ordner = inst.file(QString::fromLatin1(f.ordner)) + '/';
    // The sent copy carries the data part in plain form.
    const QByteArray sendekopie = lies(ordner + f.sende);
    EXPECT_TRUE(sendekopie.contains("<DatenTeil><Nutzdatenblock>")) << sendekopie.left(400).toStdString();
    EXPECT_TRUE(sendekopie.contains("<Kz42>1234.56</Kz42>"));

    elster::XmlDokument antwort;
    ASSERT_TRUE(antwort.ladenDatei(ordner + f.antwort)) << antwort.fehler().toStdString();
    const QByteArray roh = lies(ordner + f.antwort);
    if (f.klare_antwort) {
        EXPECT_TRUE(roh.contains("<Kz42>1234.56</Kz42>")) << roh.left(600).toStdString();
        EXPECT_TRUE(roh.contains("Muster Bau GmbH"));
        EXPECT_TRUE(roh.contains("<TransportSchluessel/>") || roh.contains("<TransportSchluessel></TransportSchluessel>")
                    || !roh.contains("<TransportSchluessel>"))
            << roh.left(600).toStdString();
    }
    EXPECT_EQ(status(f.art), QLatin1Char(f.status));
    EXPECT_EQ(monatslisten, f.art == 1 || f.art == 3 || f.art == 8 || f.art == 9 ? 1 : 0);

    const QString golden = QStringLiteral("%1.txt").arg(QString::fromLatin1(f.name));
    const QByteArray ist = protokoll((QString::fromLatin1(f.name) + ".ist").toLatin1().constData());
    EXPECT_EQ(ist, lies(QStringLiteral(TEST_DATA_DIR "/auftraege/") + golden)) << golden.toStdString();
}

// A server failure leaves an empty answer: status '1', the failure block in
// the protocol, neither answer file nor sent copy of the payroll tax return.
TEST_P(Auftraege_, ServerErrorGivesStatusOneAndTheEmptyAnswerBlock)
{
    const Fall &f = GetParam();
    test = f.test;
    peer.setzeVerhalten(elster::testpeer::Verhalten::Fehler500);
    auftraege->fuehre_aus(f.art);
    EXPECT_EQ(status(f.art), QLatin1Char('1'));
    const QString ordner = inst.file(QString::fromLatin1(f.ordner)) + '/';
    EXPECT_FALSE(QFile::exists(ordner + f.antwort));
    // The VAT returns and the others keep the sent copy before the answer is looked at.
    EXPECT_EQ(QFile::exists(ordner + f.sende), f.art != 1);
    const QByteArray text = protokoll("fehler500.ist");
    EXPECT_TRUE(text.contains("Leere Antwort vom Server der Finanzverwaltung!\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("ist gescheitert.")) << text.toStdString();
    EXPECT_EQ(monatslisten, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, Auftraege_,
    ::testing::Values(
        Fall{"lohnsteueranmeldung", 1, false, "Zorvi/lohn/001/2013", "LSTA01.xml", "send/SEND01.xml",
             "send/LSTA_R01.xml", "LStA", '0', true},
        Fall{"lohnsteueranmeldung_test", 1, true, "Zorvi/lohn/001/2013", "LSTA01.xml", "send/SEND01.xml",
             "send/LSTA_R01.xml", "LStA", '3', true},
        Fall{"umsatzsteuervoranmeldung", 2, false, "Zorvi/ELSTER/001/2013", "USTVA01.xml", "send/SEND01.xml",
             "send/USTV_R01.xml", "UStVA", '0', true},
        Fall{"sondervorauszahlung_test", 7, true, "Zorvi/ELSTER/001/2013", "DFV01.xml", "send/SENDFV01.xml",
             "send/DFV_R01.xml", "UStVA", '3', true},
        Fall{"lohnsteuerbescheinigungen", 3, false, "Zorvi/lohn/001/2013", "LSTB01.xml", "send/SENDLB01.xml",
             "send/RUECK01.xml", "LStB", '0', false},
        Fall{"anmeldungen_test", 8, true, "Zorvi/lohn/001/2013", "elo2an01.xml", "send/sendelo2an01.xml",
             "send/elo2an_rueck01.xml", "DUeAnmelden", '3', false},
        Fall{"abmeldungen", 9, false, "Zorvi/lohn/001/2013", "elo2ab01.xml", "send/sendelo2ab01.xml",
             "send/elo2ab_rueck01.xml", "DUeAbmelden", '0', false}),
    [](const auto &info) { return std::string(info.param.name); });

// Single cases on the same installation and peer.
using Auftrag = Auftraege_;

// A year the job does not know ends it with its message before anything is
// sent; no protocol, no status.
TEST_F(Auftrag, UnknownTaxYearEndsTheJobWithItsMessage)
{
    QDir(inst.path()).mkpath(QStringLiteral("Zorvi/lohn/001/2014"));
    inst.write("Zorvi/lohn/001/2014/elsterlink.ini", kJahresdatei);
    inst.write("Zorvi/lohn/001/2014/LSTA01.xml", datenteil("LStA", "201401"));
    QDir(inst.file("Zorvi/lohn/001/2013")).removeRecursively();
    auftraege->fuehre_aus(1);
    EXPECT_EQ(meldungen().size(), 1);
    EXPECT_TRUE(meldungen().value(0).endsWith("|Lohnsteueranmeldung für Jahr 2014 nicht integriert!"))
        << meldungen().join("; ").toStdString();
    EXPECT_TRUE(peer.anfragen().empty());
    EXPECT_TRUE(geraete.aufrufe.isEmpty()); // no output job
    EXPECT_EQ(elster::lies_rueckgabestatus(1, "001", "2014"), QString::fromLatin1(elster::status_unbekannt));
}

// Certificates sent as a test, then the protocol request: it carries the
// Testmerker of that answer, stores the decrypted answer and writes its status.
TEST_F(Auftrag, ProtocolRequestAfterTestCertificatesCarriesTheirTestmerker)
{
    test = true;
    auftraege->fuehre_aus(3);
    ASSERT_EQ(status(3), QLatin1Char('3'));
    auftraege->fuehre_aus(4);
    EXPECT_EQ(meldungen(), QStringList{});
    EXPECT_EQ(dialoge, (QList<int>{3, 4}));
    const auto anfragen = peer.anfragen();
    ASSERT_EQ(anfragen.size(), 2u);
    EXPECT_EQ(anfragen[1].struktur.testmerker, QByteArray("220000000"));
    EXPECT_EQ(anfragen[1].struktur.vorgang, QByteArray("send-NoSig"));
    EXPECT_TRUE(anfragen[1].umschlag.ok) << anfragen[1].umschlag.fehler.join("; ").toStdString();
    const QString send = inst.file("Zorvi/lohn/001/2013/send/");
    EXPECT_TRUE(QFile::exists(send + "RUECKPR01.xml"));
    EXPECT_FALSE(QFile::exists(send + "RUECK01.~tm"));
    EXPECT_EQ(status(4), QLatin1Char('3'));
    const QByteArray ist = protokoll("protokollanforderung_test.ist");
    EXPECT_TRUE(ist.contains("Protokoll wurde nur testweise angefordert.")) << ist.toStdString();
    EXPECT_EQ(ist, lies(QStringLiteral(TEST_DATA_DIR "/auftraege/protokollanforderung_test.txt")));
}

// Certificates of 2006 with signing on: the certificate choice is shown, but
// they go unsigned with the offline Vorgang.
TEST_F(Auftrag, CertificatesBefore2007GoUnsignedAfterTheChoice)
{
    QDir(inst.path()).rename("Zorvi/lohn/001/2013", "Zorvi/lohn/001/2006");
    inst.write(QStringLiteral("Zorvi/elsterlink/Elsterlink.ini"),
               "[install]\r\nAutoVerbinden=1\r\nTestURL=http://127.0.0.1:" + QByteArray::number(peer.port())
                   + "\r\n[signatur]\r\nSignaturAuth=1\r\nSigSpeicher=1\r\n");
    int wahlen = 0;
    auftraege->waehle_signaturzertifikat = [&] { return ++wahlen, true; };
    auftraege->fuehre_aus(3);
    EXPECT_EQ(wahlen, 1);
    const auto anfragen = peer.anfragen();
    ASSERT_EQ(anfragen.size(), 1u);
    EXPECT_EQ(anfragen[0].struktur.vorgang, QByteArray("send-NoSig-Offline"));
    EXPECT_FALSE(anfragen[0].signaturGeprueft);
    EXPECT_FALSE(anfragen[0].body.contains("Signature"));
}

// Cancelling the certificate choice ends the job before its progress: no
// post, no status.
TEST_F(Auftrag, CancelledCertificateChoiceWritesNoStatus)
{
    inst.write(QStringLiteral("Zorvi/elsterlink/Elsterlink.ini"),
               "[install]\r\nAutoVerbinden=1\r\n[signatur]\r\nSignaturAuth=1\r\nSigSpeicher=1\r\n");
    auftraege->waehle_signaturzertifikat = [] { return false; };
    auftraege->fuehre_aus(1);
    EXPECT_TRUE(peer.anfragen().empty());
    EXPECT_TRUE(geraete.aufrufe.isEmpty());
    EXPECT_EQ(elster::lies_rueckgabestatus(1, "001", "2013"), QString::fromLatin1(elster::status_unbekannt));
}

// Signing from the signature file: the password is asked once, the envelope
// goes with Vorgang "send-Auth" and a signature the peer verifies with the
// signer's certificate.
TEST_F(Auftrag, SignedPayrollTaxReturnIsVerifiedByThePeer)
{
    inst.write(QStringLiteral("Zorvi/elsterlink/sig_zorvi_elster.pfx"), pki().signiererPkcs12);
    // The signature reads its signer from the file in this spelling.
    inst.remove(QStringLiteral("Zorvi/elsterlink/Elsterlink.ini"));
    inst.write(QStringLiteral("Zorvi/elsterlink/elsterlink.ini"),
               "[install]\r\nAutoVerbinden=1\r\nTestURL=http://127.0.0.1:" + QByteArray::number(peer.port())
                   + "\r\n[signatur]\r\nSignaturAuth=1\r\nSigSpeicher=0\r\nSigUser_Vorname=Anna\r\n"
                     "SigUser_Name=Muster\r\n");
    peer.setzeSignaturpruefung(pki().signierer.certPem, {});
    int wahlen = 0;
    auftraege->waehle_signaturzertifikat = [&] { return ++wahlen, true; };
    auftraege->fuehre_aus(1);
    EXPECT_EQ(meldungen(), QStringList{});
    EXPECT_EQ(passwort.fragen, 1);
    EXPECT_EQ(wahlen, 1);
    const auto anfragen = peer.anfragen();
    ASSERT_EQ(anfragen.size(), 1u);
    EXPECT_EQ(anfragen[0].struktur.vorgang, QByteArray("send-Auth"));
    EXPECT_TRUE(anfragen[0].signaturGeprueft);
    EXPECT_TRUE(anfragen[0].signatur.gueltig) << anfragen[0].signatur.fehler.toStdString();
    EXPECT_TRUE(anfragen[0].umschlag.ok) << anfragen[0].umschlag.fehler.join("; ").toStdString();
    EXPECT_EQ(status(1), QLatin1Char('0'));
    EXPECT_TRUE(protokoll("signiert.ist").contains("Signatur       : signierte "));
}

} // namespace
