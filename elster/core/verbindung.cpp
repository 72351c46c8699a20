/*
 * Sends a transfer document as an HTTP POST to the selected server and keeps the reply body in
 * antworttext. sende builds the request from the settings and maps the HTTP outcome to Versand.
 * SendeDaten and VerbindeServer call it and write failures to the protocol; VerbindeServer first
 * asks the user to confirm the connection unless it is automatic.
 */
#include "elster/core/verbindung.h"

#include "foundation/ui.h"
#include "platform/http/httpclient.h"

namespace elster {

namespace {

// This is the limit for establishing the connection, 50 s; the whole exchange is limited by the
// settings' antwortTimeoutMs.
constexpr int connectTimeoutMs = 50000;

bool frage(const QString &text)
{
    return foundation::ui().question(QStringLiteral("Bestätigen"), text);
}

} // namespace

std::array<QString, 4> VerbindungsEinstellungen::standardServertabelle()
{
    // Placeholders from the documentation range: the installation's settings
    // name the authority's real servers.
    return {QStringLiteral("192.0.2.1"), QStringLiteral("192.0.2.2"), QStringLiteral("192.0.2.3"),
            QStringLiteral("192.0.2.4")};
}

QString gewaehlterServer(const VerbindungsEinstellungen &e)
{
    // Any URL outside 0 to 3 falls back to the first server, so URL 7 sends to servertabelle[0].
    const int index = (e.URL >= 0 && e.URL <= 3) ? e.URL : 0;
    return e.servertabelle[size_t(index)];
}

QString sendeadresse(const QString &server, int port, const QString &anfragepfad)
{
    QString adresse = QStringLiteral("http://") + server + QLatin1Char(':') + QString::number(port)
                      + QStringLiteral("/Elster2/EMS");
    // A blank path adds nothing; otherwise one slash is put in when missing, so port 80 and path
    // abc give an address ending in :80/Elster2/EMS/abc.
    if (!anfragepfad.trimmed().isEmpty()) {
        if (!anfragepfad.startsWith(QLatin1Char('/')))
            adresse += QLatin1Char('/');
        adresse += anfragepfad;
    }
    return adresse;
}

Verbindung::Verbindung(const VerbindungsEinstellungen &einstellungen, TransferProtokoll &protokoll)
    : e_(einstellungen), protokoll_(protokoll)
{
}

Verbindung::Versand Verbindung::sende(const QByteArray &xml_text, QString &fehler)
{
    platform::http::PostRequest r;
    r.url = sendeadresse(gewaehlterServer(e_), e_.serverPort, anfragepfad);
    r.body = xml_text;
    r.contentType = "text/xml";
    r.userAgent = "elsterlink";
    r.connectTimeoutMs = connectTimeoutMs;
    r.totalTimeoutMs = e_.antwortTimeoutMs;
    if (e_.proxyactiv) {
        platform::http::Proxy p;
        p.host = e_.proxyIP;
        p.port = e_.proxyPort;
        p.basicAuth = e_.proxyauthent;
        if (e_.proxyauthent) {
            p.user = e_.proxyusername;
            p.password = e_.proxypassword;
        }
        r.proxy = p;
    }
    // The pump lets the user interface handle events while the post runs.
    r.pump = [] {
        foundation::ui().pump();
        return true;
    };

    // The answer is cleared before the post, so every outcome but Ok leaves antworttext empty.
    antworttext.clear();
    const platform::http::PostResult res = platform::http::post(r);
    // Once the post returns, the request's copy of the proxy password is overwritten with zero
    // characters.
    if (r.proxy)
        r.proxy->password.fill(QLatin1Char('\0'));
    switch (res.outcome) {
    case platform::http::Outcome::Ok:
        antworttext = res.body;
        return Versand::Beantwortet;
    case platform::http::Outcome::ConnectFailed:
        fehler = res.error;
        return Versand::KeineVerbindung;
    case platform::http::Outcome::HttpError:
    case platform::http::Outcome::TransferFailed:
        break;
    }
    // An error status or a broken transfer leaves the answer empty, even when
    // the server sent a body with its error.
    fehler = res.error;
    return Versand::Fehlgeschlagen;
}

bool Verbindung::SendeDaten(const QByteArray &xml_text)
{
    QString fehler;
    // Any outcome but an answer is logged, yet the result depends only on whether a non-empty body
    // arrived.
    if (sende(xml_text, fehler) != Versand::Beantwortet) {
        protokoll_.zeile(QStringLiteral("Fehler beim Datenversand"));
        protokoll_.zeile(fehler);
    }
    senden_beendet_ = true;
    return !antworttext.isEmpty();
}

bool Verbindung::VerbindeServer(const QByteArray &xml_text)
{
    senden_beendet_ = false;

    // Dial-up is the system's business here: an automatic connection needs
    // nothing from us.
    if (!e_.AutoVerbinden) {
        // With a proxy, a No ends the call without a protocol line; without one, the refusal is
        // logged.
        if (e_.proxyactiv) {
            if (!frage(QStringLiteral("Ist Ihr Proxy-Server aktiv ?")))
                return false;
        } else if (!frage(QStringLiteral("Haben Sie eine Verbindung zum Internet hergestellt ?"))) {
            protokoll_.zeile(QStringLiteral("Nutzerabbruch wegen fehlender Internetverbindung"));
            return false;
        }
    }

    QString fehler;
    const Versand v = sende(xml_text, fehler);
    senden_beendet_ = true;
    if (v == Versand::KeineVerbindung) {
        protokoll_.zeile(QStringLiteral("Fehler beim Herstellen der Internetverbindung"));
        protokoll_.zeile(fehler);
        return false;
    }
    // A failed transfer is logged but, unlike a missing connection, still returns true.
    if (v == Versand::Fehlgeschlagen) {
        protokoll_.zeile(QStringLiteral("Fehler beim Datenversand"));
        protokoll_.zeile(fehler);
    }
    while (!senden_beendet_)
        foundation::ui().pump();
    foundation::ui().pump();

    // The success line needs a non-empty answer, while verbindung_benutzt is set after any send
    // that got a connection.
    verbindung_benutzt = true;
    if (!antworttext.isEmpty())
        protokoll_.zeile(QStringLiteral("Daten an die Finanzverwaltung übertragen."));
    return true;
}

} // namespace elster
