/*
 * Tests Verbindung, which posts an envelope by HTTP to the server chosen from the connection
 * settings, and the helpers that build the send address, choose the server and derive the
 * settings. A TestPeer on loopback records each request and can answer with errors, a delay, an
 * empty body or a proxy login check. RecordingUi records the questions asked and counts event
 * pumps. The tests check what reaches the peer, what the protocol holds and which questions
 * appear, and that no password shows up anywhere.
 */
#include "elster/core/verbindung.h"
#include "elster/testpeer/freier_port.h"

#include "elster/core/einstellungen.h"

#include "elster/testpeer/testpeer.h"
#include "foundation/ui.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace elster;
using elster::testpeer::TestPeer;
using elster::testpeer::Verhalten;

namespace {

// A minimal envelope with a byte above 0x7F, an escaped ampersand and a CRLF inside DatenTeil. Any
// change of encoding or line ends would therefore show in the body comparisons.
const QByteArray umschlag =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><Elster xmlns=\"http://www.elster.de/2002/XMLSchema\">"
    "<TransferHeader version=\"8\"><Verfahren>ElsterLohn</Verfahren><DatenArt>LStB</DatenArt>"
    "<Vorgang>send-NoSig</Vorgang><Testmerker>220000000</Testmerker><HerstellerID>00000</HerstellerID>"
    "</TransferHeader><DatenTeil>\xe4&amp;\r\n</DatenTeil></Elster>";

class VerbindungTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.starte());
        // URL 1 picks the second entry, the one the peer answers on; the other entries are never
        // contacted.
        e.servertabelle = {QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.1"),
                           QStringLiteral("127.0.0.3"), QStringLiteral("127.0.0.4")};
        e.URL = 1;
        e.serverPort = peer.port();
        // AutoVerbinden skips the question about the internet connection, so most tests expect no
        // UI events.
        e.AutoVerbinden = true;
    }

    TestPeer peer;
    VerbindungsEinstellungen e;
    AufzeichnendesProtokoll protokoll;
    foundation::RecordingUi ui;
    foundation::ScopedUi scoped{ui};
};

} // namespace

// The path is joined after "/Elster2/EMS", with a slash added when it is missing. An empty or
// blank path leaves the base alone.
TEST(Sendeadresse, PathTable)
{
    struct Fall {
        const char *pfad;
        const char *adresse;
    };
    const Fall faelle[] = {
        {"/ElsterAnmeldung", "http://10.0.0.1:80/Elster2/EMS/ElsterAnmeldung"},
        {"ElsterLohn", "http://10.0.0.1:80/Elster2/EMS/ElsterLohn"},
        {"", "http://10.0.0.1:80/Elster2/EMS"},
        {"   ", "http://10.0.0.1:80/Elster2/EMS"},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(sendeadresse(QStringLiteral("10.0.0.1"), 80, QString::fromLatin1(f.pfad)),
                  QString::fromLatin1(f.adresse))
            << f.pfad;
}

TEST(Servertabelle, UrlOutsideTheTableSelectsTheFirstEntry)
{
    VerbindungsEinstellungen e;
    e.servertabelle = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    // An index inside the table picks its entry, while 7 and -1 fall back to entry 0.
    const std::pair<int, const char *> faelle[] = {{0, "a"}, {3, "d"}, {7, "a"}, {-1, "a"}};
    for (const auto &[url, server] : faelle) {
        e.URL = url;
        EXPECT_EQ(gewaehlterServer(e), QString::fromLatin1(server)) << url;
    }
}

TEST(Verbindungseinstellungen, ComeFromTheSettings)
{
    struct Fall {
        const char *name;
        bool proxyactiv;
        bool proxyauthent;
        int url;
        const char *testurl;
        // expected
        bool proxy;
        int index;
        const char *server;
        int port;
    };
    // In these cases a test address is used only for the loopback and localhost hosts. It then
    // replaces server and port, keeps the index and switches the proxy off. The other host is
    // ignored, and the table entry on port 80 is used instead.
    const Fall faelle[] = {
        {"ohne Proxy", false, false, 2, "", false, 2, "192.0.2.12", 80},
        {"mit Proxy", true, true, 1, "", true, 1, "192.0.2.11", 80},
        {"URL zu gross", false, false, 7, "", false, 0, "192.0.2.10", 80},
        {"URL negativ", false, false, -1, "", false, 0, "192.0.2.10", 80},
        {"Testadresse", false, false, 3, "http://127.0.0.1:4711", false, 3, "127.0.0.1", 4711},
        {"Testadresse ohne Proxy", true, true, 0, "http://localhost:8080/", false, 0, "localhost", 8080},
        {"keine Testadresse", false, false, 1, "http://10.0.0.1:4711", false, 1, "192.0.2.11", 80},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        Einstellungen ein;
        ein.AutoVerbinden = true;
        ein.proxyactiv = f.proxyactiv;
        ein.proxyIP = QStringLiteral("proxy.local");
        ein.proxyPort = 3128;
        ein.proxyauthent = f.proxyauthent;
        ein.proxyusername = QStringLiteral("nutzer");
        ein.proxypassword = QStringLiteral("geheim");
        ein.URL = f.url;
        ein.TestURL = QString::fromLatin1(f.testurl);
        ein.server_tabelle = {QStringLiteral("192.0.2.10"), QStringLiteral("192.0.2.11"), QStringLiteral("192.0.2.12"),
                              QStringLiteral("192.0.2.13")};
        const VerbindungsEinstellungen v = verbindungseinstellungen_aus(ein);
        EXPECT_TRUE(v.AutoVerbinden);
        EXPECT_EQ(v.proxyactiv, f.proxy);
        // Proxy authentication survives only while the proxy stays on.
        EXPECT_EQ(v.proxyauthent, f.proxy && f.proxyauthent);
        EXPECT_EQ(v.proxyIP, "proxy.local");
        EXPECT_EQ(v.proxyPort, 3128);
        EXPECT_EQ(v.proxyusername, "nutzer");
        EXPECT_EQ(v.proxypassword, "geheim");
        // The stored index is clamped as well, so 7 and -1 both become 0.
        EXPECT_EQ(v.URL, f.index);
        EXPECT_EQ(gewaehlterServer(v), QString::fromLatin1(f.server));
        EXPECT_EQ(v.serverPort, f.port);
    }
}

// Without a server table and with AutoVerbinden off, both calls fail before asking anything or
// connecting, with or without a proxy.
TEST_F(VerbindungTest, WithoutServerAddressNothingIsSent)
{
    // The settings as read without a server entry.
    Einstellungen ein;
    ein.AutoVerbinden = false;
    for (const bool proxy : {false, true}) {
        ein.proxyactiv = proxy;
        ein.proxyIP = QStringLiteral("127.0.0.1");
        ein.proxyPort = peer.port();
        AufzeichnendesProtokoll p;
        Verbindung v(verbindungseinstellungen_aus(ein), p);
        EXPECT_FALSE(v.VerbindeServer(umschlag));
        EXPECT_FALSE(v.verbindung_benutzt);
        EXPECT_EQ(p.zeilen, QStringList{QStringLiteral("Keine Serveradresse für die Datenübermittlung eingetragen.")});
        EXPECT_FALSE(v.SendeDaten(umschlag));
        // SendeDaten writes further lines, and the third line of the protocol is the
        // missing-address line again.
        EXPECT_EQ(p.zeilen.value(2), QStringLiteral("Keine Serveradresse für die Datenübermittlung eingetragen."));
    }
    // No question was asked and nothing reached the peer.
    EXPECT_TRUE(ui.events.isEmpty());
    EXPECT_TRUE(peer.anfragen().empty());
}

TEST_F(VerbindungTest, TestAddressOfTheSettingsReachesThePeer)
{
    // These settings have no server table, so only the test address can reach the peer.
    Einstellungen ein;
    ein.AutoVerbinden = true;
    ein.URL = 2;
    ein.TestURL = QStringLiteral("http://127.0.0.1:%1").arg(peer.port());
    Verbindung v(verbindungseinstellungen_aus(ein), protokoll);
    v.anfragepfad = QStringLiteral("/ElsterAnmeldung");
    EXPECT_TRUE(v.VerbindeServer(umschlag));
    ASSERT_EQ(peer.anfragen().size(), 1u);
    EXPECT_EQ(peer.anfragen()[0].body, umschlag);
    EXPECT_FALSE(v.antworttext.isEmpty());
}

TEST_F(VerbindungTest, PostsTheEnvelopeUnchangedToTheSelectedServer)
{
    Verbindung v(e, protokoll);
    v.anfragepfad = QStringLiteral("ElsterLohn");
    EXPECT_TRUE(v.VerbindeServer(umschlag));

    const auto anfragen = peer.anfragen();
    ASSERT_EQ(anfragen.size(), 1u);
    EXPECT_EQ(anfragen[0].pfad.toStdString(), "/Elster2/EMS/ElsterLohn");
    EXPECT_EQ(anfragen[0].body, umschlag);
    // struktur.ok means the peer parsed the posted envelope without a structural error.
    EXPECT_TRUE(anfragen[0].struktur.ok) << anfragen[0].struktur.fehler.toStdString();
    EXPECT_FALSE(v.antworttext.isEmpty());
    EXPECT_TRUE(v.antworttext.contains("<DatenArt>LStB</DatenArt>"));
    EXPECT_TRUE(v.verbindung_benutzt);
    // A successful send logs exactly one line, and the event pump ran while waiting.
    EXPECT_EQ(protokoll.zeilen, QStringList{QStringLiteral("Daten an die Finanzverwaltung übertragen.")});
    EXPECT_GT(ui.pumps, 0);
    EXPECT_TRUE(ui.events.isEmpty()) << ui.events.join(u'\n').toStdString();
}

TEST_F(VerbindungTest, ServerFailuresGiveTheSendErrorAndAnEmptyAnswer)
{
    // A 500 answer and a closed connection both count as connected, so VerbindeServer returns
    // true. The old answer text "alt" is cleared, and two lines are logged: the generic line, then
    // the detail. A closed connection has no fixed detail, so for it the test only checks that the
    // line is not empty.
    const std::pair<Verhalten, const char *> faelle[] = {
        {Verhalten::Fehler500, "HTTP/1.1 500 Internal Server Error"},
        {Verhalten::Schliessen, nullptr},
    };
    for (const auto &[verhalten, fehlertext] : faelle) {
        peer.setzeVerhalten(verhalten);
        AufzeichnendesProtokoll p;
        Verbindung v(e, p);
        v.antworttext = "alt";
        EXPECT_TRUE(v.VerbindeServer(umschlag));
        EXPECT_TRUE(v.antworttext.isEmpty());
        EXPECT_TRUE(v.verbindung_benutzt);
        ASSERT_EQ(p.zeilen.size(), 2) << p.zeilen.join(u'|').toStdString();
        EXPECT_EQ(p.zeilen[0], QStringLiteral("Fehler beim Datenversand"));
        if (fehlertext)
            EXPECT_EQ(p.zeilen[1], QString::fromLatin1(fehlertext));
        EXPECT_FALSE(p.zeilen[1].isEmpty());
        EXPECT_TRUE(p.boxen.isEmpty());
    }
}

TEST_F(VerbindungTest, EmptyAnswerBodyIsNoTransfer)
{
    // An empty body leaves VerbindeServer true but makes SendeDaten false, with nothing logged.
    peer.setzeVerhalten(Verhalten::LeererBody);
    Verbindung v(e, protokoll);
    EXPECT_TRUE(v.VerbindeServer(umschlag));
    EXPECT_FALSE(v.SendeDaten(umschlag));
    EXPECT_TRUE(v.antworttext.isEmpty());
    EXPECT_TRUE(protokoll.zeilen.isEmpty()) << protokoll.zeilen.join(u'|').toStdString();
}

TEST_F(VerbindungTest, SlowAnswerWithinTheTimeoutArrives)
{
    // The peer waits 1500 ms, well within the 10000 ms timeout.
    peer.setzeVerhalten(Verhalten::Langsam, 1500);
    e.antwortTimeoutMs = 10000;
    Verbindung v(e, protokoll);
    EXPECT_TRUE(v.VerbindeServer(umschlag));
    EXPECT_FALSE(v.antworttext.isEmpty());
    // The event pump ran while the answer was outstanding.
    EXPECT_GT(ui.pumps, 5);
}

TEST_F(VerbindungTest, RefusedConnectionIsReportedAsNoConnection)
{
    // No one listens on this port. The refusal makes VerbindeServer false, leaves the connection
    // unused and logs two lines.
    e.serverPort = testpeer::freierPort();
    Verbindung v(e, protokoll);
    EXPECT_FALSE(v.VerbindeServer(umschlag));
    EXPECT_FALSE(v.verbindung_benutzt);
    ASSERT_EQ(protokoll.zeilen.size(), 2);
    EXPECT_EQ(protokoll.zeilen[0], QStringLiteral("Fehler beim Herstellen der Internetverbindung"));
    EXPECT_FALSE(protokoll.zeilen[1].isEmpty());
}

TEST_F(VerbindungTest, ProxyWithBasicAuthentication)
{
    peer.setzeProxyZugang("proxyuser", "Gehe!m");
    e.proxyactiv = true;
    // With AutoVerbinden off and a proxy set, one question asks whether the proxy is active, and
    // the queued true answers it.
    e.AutoVerbinden = false;
    e.proxyIP = QStringLiteral("127.0.0.1");
    e.proxyPort = peer.port();
    e.proxyauthent = true;
    e.proxyusername = QStringLiteral("proxyuser");
    e.proxypassword = QStringLiteral("Gehe!m");
    e.serverPort = 80; // the server itself is reached only through the proxy
    ui.answers = {true};
    Verbindung v(e, protokoll);
    v.anfragepfad = QStringLiteral("/ElsterAnmeldung");
    EXPECT_TRUE(v.VerbindeServer(umschlag));

    const auto anfragen = peer.anfragen();
    ASSERT_EQ(anfragen.size(), 1u);
    EXPECT_TRUE(anfragen[0].proxyZugangOk);
    // The proxy receives the absolute target URL. Port 80 is the default, so the URL carries no
    // port.
    EXPECT_EQ(anfragen[0].ziel.toStdString(), "http://127.0.0.1/Elster2/EMS/ElsterAnmeldung");
    EXPECT_EQ(anfragen[0].body, umschlag);
    EXPECT_FALSE(v.antworttext.isEmpty());
    EXPECT_EQ(ui.events, QStringList{QStringLiteral("question|Bestätigen|Ist Ihr Proxy-Server aktiv ?")});

    // A refused proxy login is a failed send; the password shows up nowhere.
    e.proxypassword = QStringLiteral("Falsch!Geheim");
    ui.answers = {true};
    AufzeichnendesProtokoll p;
    Verbindung abgewiesen(e, p);
    EXPECT_TRUE(abgewiesen.VerbindeServer(umschlag));
    EXPECT_TRUE(abgewiesen.antworttext.isEmpty());
    EXPECT_EQ(p.zeilen, (QStringList{QStringLiteral("Fehler beim Datenversand"),
                                     QStringLiteral("HTTP/1.1 407 Proxy Authentication Required")}));
    // The check covers both protocols, their message boxes and every recorded UI event.
    for (const QString &z : protokoll.zeilen + protokoll.boxen + p.zeilen + p.boxen + ui.events) {
        EXPECT_FALSE(z.contains(QStringLiteral("Gehe!m")));
        EXPECT_FALSE(z.contains(QStringLiteral("Falsch!Geheim")));
    }
}

TEST_F(VerbindungTest, AnswerFollowsTheTransferKind)
{
    // An answer registered for LStB comes back verbatim.
    peer.setzeAntwort("LStB", "<Elster><TransferHeader><TransferTicket>tt42</TransferTicket></TransferHeader></Elster>");
    Verbindung v(e, protokoll);
    EXPECT_TRUE(v.VerbindeServer(umschlag));
    EXPECT_EQ(v.antworttext.toStdString(),
              "<Elster><TransferHeader><TransferTicket>tt42</TransferTicket></TransferHeader></Elster>");
    // Another kind still gets the template, which names the kind it answers.
    QByteArray ust = umschlag;
    ust.replace("<DatenArt>LStB</DatenArt>", "<DatenArt>UStVA</DatenArt>");
    EXPECT_TRUE(v.VerbindeServer(ust));
    EXPECT_TRUE(v.antworttext.contains("<DatenArt>UStVA</DatenArt>"));
    EXPECT_TRUE(v.antworttext.contains("<TransferTicket>"));
}

TEST_F(VerbindungTest, DeclinedQuestionsEndWithoutPosting)
{
    // With a proxy a "Nein" writes nothing; without one it writes the user's abort.
    for (const bool proxy : {true, false}) {
        e.AutoVerbinden = false;
        e.proxyactiv = proxy;
        e.proxyIP = QStringLiteral("127.0.0.1");
        e.proxyPort = peer.port();
        AufzeichnendesProtokoll p;
        ui.answers = {false};
        Verbindung v(e, p);
        EXPECT_FALSE(v.VerbindeServer(umschlag));
        EXPECT_FALSE(v.verbindung_benutzt);
        if (proxy)
            EXPECT_TRUE(p.zeilen.isEmpty());
        else
            EXPECT_EQ(p.zeilen, QStringList{QStringLiteral("Nutzerabbruch wegen fehlender Internetverbindung")});
    }
    EXPECT_TRUE(peer.anfragen().empty());
    // Each pass asks one question: the proxy question first, then the internet question, which is
    // the second event.
    EXPECT_EQ(ui.events.size(), 2);
    EXPECT_EQ(ui.events.value(1), QStringLiteral("question|Bestätigen|Haben Sie eine Verbindung zum Internet hergestellt ?"));
}
