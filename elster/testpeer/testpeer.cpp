/*
 * Serves HTTP requests on a loopback port from a worker thread, one connection at a time, checks
 * each posted envelope and answers according to a configurable behaviour. bediene reads the
 * request head and body within size and time limits, copies the settings under the mutex, runs the
 * structure, envelope and signature checks, and records the request before answering. antwortFuer
 * picks a fixed body for the data kind, an error envelope when a check failed, or an encrypted
 * answer built from the decrypted parts of the request. The setters and anfragen are called from
 * other threads while laufe runs; the settings and the request list are guarded by mutex_.
 */
#include "elster/testpeer/testpeer.h"

#include <openssl/rand.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace elster::testpeer {

namespace {

// A head over 64 KiB or a Content-Length over 64 MiB drops the connection without an answer.
constexpr qsizetype maxKopf = 64 * 1024;
constexpr qsizetype maxBody = 64 * 1024 * 1024;
// The wait for each read; a client that sends nothing for 10 s ends the request.
constexpr int leseTimeoutMs = 10000;

// Reads what is there within the time-out; false on close, error or time-out.
bool leseMehr(int s, QByteArray &puffer)
{
    pollfd p{s, POLLIN, 0};
    // Zero means a time-out and a negative value an error; both end the request.
    if (::poll(&p, 1, leseTimeoutMs) <= 0)
        return false;
    char buf[16384];
    const ssize_t n = ::recv(s, buf, sizeof buf, 0);
    // Zero means the client closed the connection in an orderly way.
    if (n <= 0)
        return false;
    puffer.append(buf, n);
    return true;
}

void sendeAlles(int s, const QByteArray &daten)
{
    qsizetype gesendet = 0;
    while (gesendet < daten.size()) {
        // MSG_NOSIGNAL makes a closed client an error return instead of a SIGPIPE; a failed send
        // simply stops, since the caller closes the socket anyway.
        const ssize_t n = ::send(s, daten.constData() + gesendet, size_t(daten.size() - gesendet), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        gesendet += n;
    }
}

// Every answer carries Content-Length and Connection: close, because the socket is closed after
// one exchange. extraKopf must end with its own CRLF.
QByteArray antwortText(int status, const QByteArray &grund, const QByteArray &body,
                       const QByteArray &extraKopf = {})
{
    QByteArray r = "HTTP/1.1 " + QByteArray::number(status) + ' ' + grund + "\r\n";
    r += "Content-Type: text/xml; charset=ISO-8859-15\r\n";
    r += extraKopf;
    r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    r += "Connection: close\r\n\r\n";
    return r + body;
}

} // namespace

QByteArray Anfrage::kopf(const QByteArray &name) const
{
    // bediene stores header names in lower case, so this lookup ignores case. The first match
    // wins, and a missing header gives an empty value.
    const QByteArray klein = name.toLower();
    for (const auto &k : kopfzeilen)
        if (k.first == klein)
            return k.second;
    return {};
}

namespace {

// Copies Verfahren, DatenArt, Vorgang and Testmerker from the request. DatenGroesse is the
// DatenTeil length plus 23, so 100 bytes give 123.
QByteArray antwortUmschlag(const Strukturbefund &anfrage, const QByteArray &rc, const QByteArray &lieferant,
                           const QByteArray &datenteil)
{
    // The authority answers with an envelope naming the kind and a ticket.
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>"
           "<Elster xmlns=\"http://www.elster.de/2002/XMLSchema\">"
           "<TransferHeader version=\"8\">"
           "<Verfahren>" + anfrage.verfahren + "</Verfahren>"
           "<DatenArt>" + anfrage.datenart + "</DatenArt>"
           "<Vorgang>" + anfrage.vorgang + "</Vorgang>"
           "<TransferTicket>tt-testpeer-0001</TransferTicket>"
           "<Testmerker>" + anfrage.testmerker + "</Testmerker>"
           "<HerstellerID>00000</HerstellerID>"
           + lieferant +
           "<Datei><Verschluesselung>PKCS#7v1.5</Verschluesselung><Kompression>GZIP</Kompression>"
           "<DatenGroesse>" + QByteArray::number(datenteil.size() + 23) + "</DatenGroesse></Datei>"
           + rc + "</TransferHeader><DatenTeil>" + datenteil + "</DatenTeil></Elster>";
}

// Return code 0 with the acceptance text, used for every accepted request.
const QByteArray rcAngenommen =
    "<RC><Rueckgabe><Code>0</Code><Text>Daten wurden erfolgreich angenommen.</Text></Rueckgabe></RC>";

} // namespace

QByteArray standardAntwort(const Strukturbefund &anfrage)
{
    // Empty lieferant and datenteil give an empty DatenTeil and a DatenGroesse of 23.
    return antwortUmschlag(anfrage, rcAngenommen, {}, {});
}

QByteArray verschluesselteAntwort(const Strukturbefund &anfrage, const QByteArray &lieferant,
                                  const QByteArray &datenteil, const QByteArray &inhaltsschluessel,
                                  const QByteArray &empfaengerCertDer)
{
    // Both parts are encrypted with the same content key for the same recipient certificate.
    return antwortUmschlag(
        anfrage, rcAngenommen,
        "<DatenLieferant>" + verschluesseleAntwortElement(lieferant, inhaltsschluessel, empfaengerCertDer)
            + "</DatenLieferant>",
        verschluesseleAntwortElement(datenteil, inhaltsschluessel, empfaengerCertDer));
}

QByteArray fehlerAntwort(const Strukturbefund &anfrage, const QString &grund)
{
    // HTML escaping covers & < > and ", so the reason stays plain text inside Text. toLatin1 turns
    // characters outside Latin-1 into '?'.
    QString text = grund.toHtmlEscaped();
    return antwortUmschlag(anfrage,
                           "<RC><Rueckgabe><Code>610101200</Code><Text>" + text.toLatin1()
                               + "</Text></Rueckgabe></RC>",
                           {}, {});
}

TestPeer::TestPeer() = default;

TestPeer::~TestPeer()
{
    // Safe to call twice: the thread is joined only while it runs, and the socket is closed only
    // while it is open.
    stoppe();
}

bool TestPeer::starte()
{
    // xmlsec is set up on the calling thread before the worker thread starts.
    initialisiereXmlsec();
    lauscher_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (lauscher_ < 0)
        return false;
    int ja = 1;
    ::setsockopt(lauscher_, SOL_SOCKET, SO_REUSEADDR, &ja, sizeof ja);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reads back.
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (::bind(lauscher_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
        || ::listen(lauscher_, 8) != 0
        || ::getsockname(lauscher_, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        ::close(lauscher_);
        // Marks the peer as not listening, so stoppe does not close the socket a second time.
        lauscher_ = -1;
        return false;
    }
    port_ = ntohs(a.sin_port);
    // Reset before the thread starts, so a peer that was stopped earlier can be started again.
    stopp_ = false;
    thread_ = std::thread([this] { laufe(); });
    return true;
}

void TestPeer::stoppe()
{
    // laufe sees the flag within 50 ms once the current connection is finished, and only then does
    // the join return.
    stopp_ = true;
    if (thread_.joinable())
        thread_.join();
    if (lauscher_ >= 0) {
        ::close(lauscher_);
        lauscher_ = -1;
    }
}

void TestPeer::setzeVerhalten(Verhalten v, int verzoegerungMs)
{
    std::lock_guard lock(mutex_);
    verhalten_ = v;
    // The delay is clamped to the range 0 to maxVerzoegerungMs.
    verzoegerungMs_ = std::clamp(verzoegerungMs, 0, maxVerzoegerungMs);
}

void TestPeer::setzeProxyZugang(const QByteArray &benutzer, const QByteArray &passwort)
{
    std::lock_guard lock(mutex_);
    proxyModus_ = true;
    // The expected Proxy-Authorization value: user "a" with password "b" gives "Basic YTpi". Proxy
    // mode stays on once it is set.
    proxyZugang_ = "Basic " + (benutzer + ':' + passwort).toBase64();
}

void TestPeer::setzeAntwort(const QByteArray &datenart, const QByteArray &body)
{
    std::lock_guard lock(mutex_);
    // A later call for the same DatenArt replaces the earlier body.
    antworten_.insert(datenart, body);
}

void TestPeer::setzeFinanzamtSchluessel(const QByteArray &keyPem)
{
    std::lock_guard lock(mutex_);
    finanzamtKey_ = keyPem;
}

void TestPeer::setzeSignaturpruefung(const QByteArray &signiererCertPem,
                                      std::function<QByteArray(const QByteArray &)> entschluessele)
{
    std::lock_guard lock(mutex_);
    signiererCert_ = signiererCertPem;
    entschluessele_ = std::move(entschluessele);
}

std::vector<Anfrage> TestPeer::anfragen() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy, so callers can read it while the peer keeps serving.
    return anfragen_;
}

void TestPeer::laufe()
{
    while (!stopp_) {
        pollfd p{lauscher_, POLLIN, 0};
        // The short poll lets the loop check the stop flag every 50 ms even when no client
        // connects.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int s = ::accept4(lauscher_, nullptr, nullptr, SOCK_CLOEXEC);
        if (s < 0)
            continue;
        // One connection at a time: the next accept waits until this one has been answered and
        // closed.
        bediene(s);
        ::close(s);
    }
}

void TestPeer::bediene(int s)
{
    QByteArray puffer;
    qsizetype kopfEnde = -1;
    // Reads until the empty line that ends the head. The size test runs before each read, so the
    // head can exceed maxKopf by at most one read.
    while ((kopfEnde = puffer.indexOf("\r\n\r\n")) < 0) {
        if (puffer.size() > maxKopf || !leseMehr(s, puffer))
            return;
    }
    const QList<QByteArray> zeilen = puffer.left(kopfEnde).split('\n');
    // The request line must have exactly three words: method, target and version.
    const QList<QByteArray> anfang = zeilen.value(0).trimmed().split(' ');
    if (anfang.size() != 3)
        return;
    Anfrage a;
    a.methode = anfang[0];
    a.ziel = anfang[1];
    a.pfad = a.ziel;
    if (a.pfad.startsWith("http://")) {
        const qsizetype slash = a.pfad.indexOf('/', 7);
        a.pfad = slash < 0 ? QByteArray("/") : a.pfad.mid(slash);
    }
    qsizetype laenge = 0;
    for (qsizetype i = 1; i < zeilen.size(); ++i) {
        const QByteArray z = zeilen[i].trimmed();
        const qsizetype doppelpunkt = z.indexOf(':');
        // Lines with no name before the colon are skipped.
        if (doppelpunkt <= 0)
            continue;
        const QByteArray name = z.left(doppelpunkt).trimmed().toLower();
        const QByteArray wert = z.mid(doppelpunkt + 1).trimmed();
        a.kopfzeilen.append({name, wert});
        if (name == "content-length")
            laenge = wert.toLongLong();
    }
    if (laenge < 0 || laenge > maxBody)
        return;
    a.body = puffer.mid(kopfEnde + 4);
    while (a.body.size() < laenge)
        if (!leseMehr(s, a.body))
            return;
    // Bytes read beyond Content-Length are cut off.
    a.body.truncate(laenge);

    Verhalten verhalten;
    int verzoegerung;
    bool proxyModus;
    QByteArray zugang, cert, finanzamtKey;
    std::function<QByteArray(const QByteArray &)> entschluessele;
    {
        std::lock_guard lock(mutex_);
        verhalten = verhalten_;
        verzoegerung = verzoegerungMs_;
        proxyModus = proxyModus_;
        zugang = proxyZugang_;
        cert = signiererCert_;
        entschluessele = entschluessele_;
        finanzamtKey = finanzamtKey_;
    }

    a.struktur = pruefeStruktur(a.body);
    if (!finanzamtKey.isEmpty()) {
        a.umschlagGeprueft = true;
        // With the tax office key the envelope is opened. If no decrypter was set, one is built
        // from that key to open SigUser.
        a.umschlag = pruefeUmschlag(a.body, finanzamtKey);
        if (!entschluessele)
            entschluessele = [finanzamtKey](const QByteArray &b64) {
                QString f;
                return oeffneElement(b64, finanzamtKey, f).klartext;
            };
    }
    // The signature is checked only when the request has SigUser, a signer certificate is known
    // and a decrypter exists.
    if (a.struktur.hatSigUser && !cert.isEmpty() && entschluessele) {
        a.signaturGeprueft = true;
        a.signatur = pruefeSignatur(alsSigniert(a.body, entschluessele), cert);
    }
    // Proxy access counts as correct only in proxy mode, for an absolute http target, and with
    // exactly the expected header value.
    a.proxyZugangOk = proxyModus && a.ziel.startsWith("http://") && a.kopf("proxy-authorization") == zugang;
    const QByteArray body = antwortFuer(a);
    {
        std::lock_guard lock(mutex_);
        // The request is recorded before the behaviour is applied, so even a connection that is
        // closed or refused shows up in anfragen.
        anfragen_.push_back(a);
    }

    // A wrong or missing proxy login gets a 407, whatever behaviour is set.
    if (proxyModus && !a.proxyZugangOk) {
        sendeAlles(s, antwortText(407, "Proxy Authentication Required", {},
                                  "Proxy-Authenticate: Basic realm=\"testpeer\"\r\n"));
        return;
    }
    switch (verhalten) {
    case Verhalten::Schliessen:
        // Closes the connection without sending anything.
        return;
    case Verhalten::Fehler500:
        sendeAlles(s, antwortText(500, "Internal Server Error", "interner Fehler"));
        return;
    case Verhalten::LeererBody:
        // Status 200 with Content-Length 0.
        sendeAlles(s, antwortText(200, "OK", {}));
        return;
    case Verhalten::Langsam: {
        // Wait in small steps so that stopping the peer is never held up.
        const auto ende = std::chrono::steady_clock::now() + std::chrono::milliseconds(verzoegerung);
        while (!stopp_ && std::chrono::steady_clock::now() < ende)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sendeAlles(s, antwortText(200, "OK", body));
        return;
    }
    case Verhalten::Antwort:
        sendeAlles(s, antwortText(200, "OK", body));
        return;
    }
}

QByteArray TestPeer::antwortFuer(const Anfrage &a) const
{
    std::lock_guard lock(mutex_);
    // A body set with setzeAntwort for this DatenArt takes precedence over every check.
    const auto it = antworten_.constFind(a.struktur.datenart);
    if (it != antworten_.constEnd())
        return it.value();
    // Without the tax office key the standard acceptance envelope is sent.
    if (!a.umschlagGeprueft)
        return standardAntwort(a.struktur);
    if (!a.umschlag.ok)
        return fehlerAntwort(a.struktur, a.umschlag.fehler.join(QStringLiteral("; ")));
    if (a.signaturGeprueft && !a.signatur.gueltig)
        return fehlerAntwort(a.struktur, QStringLiteral("Signatur ungültig: ") + a.signatur.fehler);
    // The transport certificate travels as the Base64 text of its DER.
    const QByteArray transport = QByteArray::fromBase64(a.umschlag.elemente.value(QStringLiteral("TransportSchluessel")).klartext);
    QByteArray datenteil = a.umschlag.elemente.value(QStringLiteral("DatenTeil")).klartext;
    // Only this combination of Verfahren and Vorgang wraps the DatenTeil again.
    if (a.struktur.verfahren == "ElsterLohn" && a.struktur.vorgang == "send-NoSig") {
        // The protocol of a request is for the sender alone: its Nutzdaten
        // go to the transport certificate under a key of their own.
        QByteArray eigener(24, '\0');
        // Fills the 24-byte key with random bytes from OpenSSL.
        RAND_bytes(reinterpret_cast<unsigned char *>(eigener.data()), int(eigener.size()));
        datenteil = "<Nutzdatenblock><Nutzdaten>" + verschluesseleAntwortElement(datenteil, eigener, transport)
                    + "</Nutzdaten></Nutzdatenblock>";
    }
    // The answer is encrypted with the request's own content key, for the transport certificate
    // taken from the request.
    return verschluesselteAntwort(a.struktur, a.umschlag.elemente.value(QStringLiteral("DatenLieferant")).klartext,
                                  datenteil, a.umschlag.inhaltsschluessel, transport);
}

} // namespace elster::testpeer
