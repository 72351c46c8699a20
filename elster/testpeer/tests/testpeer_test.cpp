/*
 * Tests the peer over real loopback sockets and checks the generated PKI. Requests go out as raw
 * bytes through roh, so the peer sees exactly what the test wrote. Afterwards peer.anfragen()
 * shows what the peer recorded and what its structure check found.
 */
#include "elster/testpeer/testpeer.h"
#include "elster/testpeer/testpki.h"

#include <gtest/gtest.h>

#include <openssl/pkcs12.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace elster::testpeer;

namespace {

// Sends raw bytes and reads until the peer closes.
QByteArray roh(quint16 port, const QByteArray &anfrage)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    // An empty result means either that the connection failed or that the peer closed without
    // sending anything, and callers cannot tell these apart. MSG_NOSIGNAL on the send stops a peer
    // that has already closed from ending the process with SIGPIPE.
    if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(s);
        return {};
    }
    ::send(s, anfrage.constData(), size_t(anfrage.size()), MSG_NOSIGNAL);
    QByteArray antwort;
    char buf[4096];
    ssize_t n;
    while ((n = ::recv(s, buf, sizeof buf, 0)) > 0)
        antwort.append(buf, n);
    ::close(s);
    return antwort;
}

QByteArray post(const QByteArray &body)
{
    // Content-Length is the body's byte count, for example 9 for <Elster/>.
    return "POST /Elster2/EMS HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + QByteArray::number(body.size())
           + "\r\n\r\n" + body;
}

} // namespace

TEST(TestPeer, RecordsAndChecksTheStructure)
{
    TestPeer peer;
    ASSERT_TRUE(peer.starte());
    struct Fall {
        QByteArray body;
        bool ok;
        const char *fehler;
    };
    const Fall faelle[] = {
        {"kein xml", false, "kein wohlgeformtes XML"},
        {"<Datei/>", false, "Wurzel ist nicht Elster"},
        {"<Elster><TransferHeader><Verfahren/><DatenArt/><Vorgang/><Testmerker/></TransferHeader></Elster>", false,
         "HerstellerID fehlt"},
        {"<Elster><TransferHeader><Verfahren>V</Verfahren><DatenArt>LStA</DatenArt><Vorgang/><Testmerker/>"
         "<HerstellerID/></TransferHeader><DatenTeil/></Elster>",
         true, ""},
    };
    // The default behaviour answers 200 even when the structure check failed. The finding shows
    // only in the recorded request.
    for (const Fall &f : faelle) {
        const QByteArray antwort = roh(peer.port(), post(f.body));
        EXPECT_TRUE(antwort.startsWith("HTTP/1.1 200 OK")) << antwort.toStdString();
    }
    const auto anfragen = peer.anfragen();
    // Requests are recorded in arrival order, one per connection, so index i matches case i.
    ASSERT_EQ(anfragen.size(), std::size(faelle));
    for (size_t i = 0; i < anfragen.size(); ++i) {
        EXPECT_EQ(anfragen[i].body, faelle[i].body);
        EXPECT_EQ(anfragen[i].struktur.ok, faelle[i].ok) << i;
        EXPECT_EQ(anfragen[i].struktur.fehler, QString::fromLatin1(faelle[i].fehler)) << i;
        EXPECT_FALSE(anfragen[i].signaturGeprueft);
    }
    EXPECT_EQ(anfragen.back().struktur.datenart.toStdString(), "LStA");
}

TEST(TestPeer, BrokenRequestsGetNoAnswerAndStopIsPrompt)
{
    TestPeer peer;
    ASSERT_TRUE(peer.starte());
    // A request line without a version is dropped without an answer.
    EXPECT_TRUE(roh(peer.port(), "GARBAGE\r\n\r\n").isEmpty());
    EXPECT_TRUE(peer.anfragen().empty());

    // The delay is far above any test timeout, so the client thread is still waiting on the peer
    // while stoppe runs.
    peer.setzeVerhalten(Verhalten::Langsam, 1000000);
    std::thread t([&] { roh(peer.port(), post("<Elster/>")); });
    // Gives the request time to arrive, so that stoppe meets a connection in progress.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = std::chrono::steady_clock::now();
    peer.stoppe();
    t.join();
    // Stopping must not wait out the delay.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(TestPki, Pkcs12OpensOnlyWithItsPassword)
{
    const TestPki pki = TestPki::erzeugen("pw");
    EXPECT_TRUE(pki.finanzamt.certPem.startsWith("-----BEGIN CERTIFICATE-----"));
    EXPECT_NE(pki.finanzamt.keyPem, pki.signierer.keyPem);
    // With length -1, PKCS12_verify_mac treats the password as a NUL-terminated string. Only the
    // password given to erzeugen may pass the MAC check, and case matters.
    for (const auto &[passwort, ok] : {std::pair{"pw", true}, std::pair{"PW", false}}) {
        BIO *bio = BIO_new_mem_buf(pki.signiererPkcs12.constData(), int(pki.signiererPkcs12.size()));
        PKCS12 *p12 = d2i_PKCS12_bio(bio, nullptr);
        ASSERT_NE(p12, nullptr);
        EXPECT_EQ(PKCS12_verify_mac(p12, passwort, -1) == 1, ok) << passwort;
        PKCS12_free(p12);
        BIO_free(bio);
    }
}
