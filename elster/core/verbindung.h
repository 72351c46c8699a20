#pragma once
// The connection to the tax authority's server and the HTTP post of one
// envelope. The post blocks the calling thread; the program's event pump
// runs while it waits.

#include "elster/core/verbindung_protokoll.h"

#include <QByteArray>
#include <QString>

#include <array>

namespace elster {

// The connection values of the settings file.
struct VerbindungsEinstellungen {
    bool AutoVerbinden = false;
    bool proxyactiv = false;
    QString proxyIP;
    int proxyPort = 0;
    bool proxyauthent = false;
    QString proxyusername;
    QString proxypassword;   // descrambled by the settings reader; never logged
    int URL = 0;             // index into the server table
    // The four servers of the authority; the settings may replace them (a test
    // points one at "127.0.0.1").
    std::array<QString, 4> servertabelle = standardServertabelle();
    int serverPort = 80;     // a test setting; the authority listens on 80
    int antwortTimeoutMs = 600000;

    static std::array<QString, 4> standardServertabelle();
};

// The entry that "URL" selects; an index outside 0..3 selects entry 0.
QString gewaehlterServer(const VerbindungsEinstellungen &e);

// "http://" + server + ":80" + "/Elster2/EMS" + request path (with a leading
// "/" added when it lacks one; nothing for an empty or blank path).
QString sendeadresse(const QString &server, int port, const QString &anfragepfad);

class Verbindung {
public:
    Verbindung(const VerbindungsEinstellungen &einstellungen, TransferProtokoll &protokoll);

    // The request path of the current job ("/ElsterAnmeldung", ...); it stays
    // set until the next job sets another.
    QString anfragepfad;
    // Body of the last answer; empty before each post and after a failed one.
    QByteArray antworttext;
    // Set after every completed send; the program's closing question reads it.
    bool verbindung_benutzt = false;

    // True when the post was attempted (the answer may still be empty); false
    // when no connection was made or the user declined.
    bool VerbindeServer(const QByteArray &xml_text);
    // Posts the envelope; true when the answer is not empty.
    bool SendeDaten(const QByteArray &xml_text);

private:
    enum class Versand { Beantwortet, Fehlgeschlagen, KeineVerbindung };
    // The post itself; `fehler` gets the error text of a failure.
    Versand sende(const QByteArray &xml_text, QString &fehler);

    VerbindungsEinstellungen e_;
    TransferProtokoll &protokoll_;
    bool senden_beendet_ = false;
};

} // namespace elster
