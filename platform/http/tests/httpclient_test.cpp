/*
 * Tests post against a local TestPeer that SetUp starts for each test. Each test points a request
 * at the peer's port, or at a free port, and checks the Outcome and status. It also checks what
 * the peer recorded: method, path, body, headers, the target sent through a proxy and whether the
 * proxy credentials were accepted.
 */
#include "platform/http/httpclient.h"
#include "elster/testpeer/freier_port.h"

#include "elster/testpeer/testpeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace platform::http;
using elster::testpeer::TestPeer;
using elster::testpeer::Verhalten;

namespace {

class HttpClientTest : public ::testing::Test {
protected:
    // If the peer cannot start, the test stops here instead of failing later with connection
    // errors.
    void SetUp() override { ASSERT_TRUE(peer.starte()); }

    QString url(const char *pfad) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(peer.port()).arg(QLatin1String(pfad));
    }

    TestPeer peer;
};

} // namespace

TEST_F(HttpClientTest, PostsBodyBytesUnchangedWithOwnHeadersOnly)
{
    PostRequest r;
    r.url = url("/Elster2/EMS/ElsterLohn");
    // Every byte value, CR LF pairs and a NUL must pass unchanged.
    for (int i = 0; i < 256; ++i)
        r.body.append(char(i));
    // The body holds every byte value from 0 to 255, followed by CR LF and non-ASCII bytes; the
    // recorded body must match it byte for byte.
    r.body += "\r\n<a>\xe4\xf6\xfc</a>\n";
    r.contentType = "text/xml";
    r.userAgent = "elsterlink";
    int pumps = 0;
    // The pump counts its calls and returns true so the transfer goes on; a count above 0 shows
    // that the progress callback ran.
    r.pump = [&] { ++pumps; return true; };

    const PostResult res = post(r);
    EXPECT_TRUE(res.ok()) << res.error.toStdString();
    EXPECT_EQ(res.status, 200);
    EXPECT_GT(pumps, 0);
    const auto anfragen = peer.anfragen();
    ASSERT_EQ(anfragen.size(), 1u);
    const auto &a = anfragen.front();
    EXPECT_EQ(a.methode, "POST");
    EXPECT_EQ(a.pfad, "/Elster2/EMS/ElsterLohn");
    EXPECT_EQ(a.body, r.body);
    EXPECT_EQ(a.kopf("content-type"), "text/xml");
    EXPECT_EQ(a.kopf("user-agent"), "elsterlink");
    // An empty "expect" header shows that the "Expect:" line in post suppressed it.
    EXPECT_TRUE(a.kopf("expect").isEmpty());
    EXPECT_TRUE(a.kopf("proxy-authorization").isEmpty());
}

TEST_F(HttpClientTest, FailuresAreClassified)
{
    struct Fall {
        Verhalten verhalten;
        Outcome erwartet;
        int status;
    };
    // Each case pairs a peer behaviour with the expected Outcome and status; a closed connection
    // gives status 0 because no answer came.
    const Fall faelle[] = {
        {Verhalten::Fehler500, Outcome::HttpError, 500},
        {Verhalten::Schliessen, Outcome::TransferFailed, 0},
        {Verhalten::LeererBody, Outcome::Ok, 200},
    };
    for (const Fall &f : faelle) {
        peer.setzeVerhalten(f.verhalten);
        PostRequest r;
        r.url = url("/x");
        r.body = "<Elster/>";
        const PostResult res = post(r);
        EXPECT_EQ(res.outcome, f.erwartet) << int(f.verhalten);
        EXPECT_EQ(res.status, f.status) << int(f.verhalten);
        // The error text must be empty exactly when the outcome is Ok.
        EXPECT_EQ(res.error.isEmpty(), f.erwartet == Outcome::Ok) << res.error.toStdString();
    }
    peer.setzeVerhalten(Verhalten::Fehler500);
    PostRequest r;
    r.url = url("/x");
    // For an error status the error text is the status line exactly as the server sent it.
    EXPECT_EQ(post(r).error, QStringLiteral("HTTP/1.1 500 Internal Server Error"));
}

TEST_F(HttpClientTest, RefusedConnectionIsAConnectFailure)
{
    PostRequest r;
    // The test expects nothing to listen on the port from freierPort, so curl gets a refused
    // connection.
    r.url = QStringLiteral("http://127.0.0.1:%1/x").arg(elster::testpeer::freierPort());
    r.body = "x";
    const PostResult res = post(r);
    EXPECT_EQ(res.outcome, Outcome::ConnectFailed);
    EXPECT_FALSE(res.error.isEmpty());
}

TEST_F(HttpClientTest, ProxyGetsAbsoluteTargetAndBasicCredentials)
{
    peer.setzeProxyZugang("anna", "pa:ss");
    PostRequest r;
    // The target host is never contacted: the proxy answers.
    r.url = QStringLiteral("http://127.0.0.1:80/Elster2/EMS/ElsterAnmeldung");
    r.body = "<Elster/>";
    // The peer itself acts as the proxy and checks the basic credentials.
    r.proxy = Proxy{QStringLiteral("127.0.0.1"), peer.port(), true, QStringLiteral("anna"), QStringLiteral("pa:ss")};
    const PostResult res = post(r);
    EXPECT_TRUE(res.ok()) << res.error.toStdString();
    const auto anfragen = peer.anfragen();
    ASSERT_EQ(anfragen.size(), 1u);
    // The default port is left out of the absolute target.
    EXPECT_EQ(anfragen[0].ziel.toStdString(), "http://127.0.0.1/Elster2/EMS/ElsterAnmeldung");
    EXPECT_TRUE(anfragen[0].proxyZugangOk);

    // With a wrong password the proxy's 407 answer comes back as HttpError with that status.
    r.proxy->password = QStringLiteral("falsch");
    const PostResult abgewiesen = post(r);
    EXPECT_EQ(abgewiesen.outcome, Outcome::HttpError);
    EXPECT_EQ(abgewiesen.status, 407);
}

TEST_F(HttpClientTest, PumpCanCancelASlowAnswer)
{
    peer.setzeVerhalten(Verhalten::Langsam, 3000);
    PostRequest r;
    r.url = url("/x");
    // The pump refuses on its first call, so onProgress returns 1 and curl aborts; the result is
    // TransferFailed.
    r.pump = [] { return false; };
    const PostResult res = post(r);
    EXPECT_EQ(res.outcome, Outcome::TransferFailed);
}
