#pragma once
// The local stand-in for the tax authority's server in tests: an HTTP/1.1
// server on 127.0.0.1 at a free port, one connection at a time on its own
// thread. It records each request, checks it (structure, and the signature
// when one is there) and answers as the test set it up. It can also act as
// the forward proxy that the sender is configured to use.

#include "elster/testpeer/pruefung.h"
#include "elster/testpeer/umschlagpruefung.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace elster::testpeer {

enum class Verhalten {
    Antwort,     // 200 with the answer for the transfer kind
    Fehler500,   // 500 with a short body
    Schliessen,  // connection closed without an answer
    LeererBody,  // 200 with an empty body
    Langsam,     // the answer after the set delay
};

struct Anfrage {
    QByteArray methode;
    QByteArray ziel;     // request target as sent (absolute form through a proxy)
    QByteArray pfad;     // path part of the target
    QList<QPair<QByteArray, QByteArray>> kopfzeilen; // names in lower case
    QByteArray body;
    bool proxyZugangOk = false;  // proxy mode: Basic credentials matched
    Strukturbefund struktur;
    bool signaturGeprueft = false;
    Signaturbefund signatur;
    bool umschlagGeprueft = false;  // the tax office's key was set
    Umschlagbefund umschlag;

    QByteArray kopf(const QByteArray &name) const; // first value or empty
};

class TestPeer {
public:
    TestPeer();
    ~TestPeer();
    TestPeer(const TestPeer &) = delete;
    TestPeer &operator=(const TestPeer &) = delete;

    // Binds 127.0.0.1 at a free port and starts serving; false when that failed.
    bool starte();
    void stoppe();
    quint16 port() const { return port_; }

    void setzeVerhalten(Verhalten v, int verzoegerungMs = 0);
    // Proxy mode: requests must be in absolute form and carry these
    // credentials; others get 407.
    void setzeProxyZugang(const QByteArray &benutzer, const QByteArray &passwort);
    // Answer body for the requests of one DatenArt (replaces the template).
    void setzeAntwort(const QByteArray &datenart, const QByteArray &body);
    // Signed envelopes are verified with this certificate after
    // `entschluessele` turned the SigUser content back into clear XML.
    void setzeSignaturpruefung(const QByteArray &signiererCertPem,
                               std::function<QByteArray(const QByteArray &)> entschluessele);

    // With the tax office's private key every envelope gets the full check
    // (`pruefeUmschlag`), SigUser is opened with it for the signature check,
    // and a sound envelope gets the standard answer encrypted as the authority
    // does: DatenLieferant and DatenTeil under the transfer's content key, to
    // the sender's transport certificate; the protocol request's Nutzdaten
    // in it also encrypted to that certificate under a key of their own.
    void setzeFinanzamtSchluessel(const QByteArray &keyPem);
    std::vector<Anfrage> anfragen() const;

    // Longest answer delay the peer accepts, so a test can never hang.
    static constexpr int maxVerzoegerungMs = 20000;

private:
    void laufe();
    void bediene(int socket);
    QByteArray antwortFuer(const Anfrage &a) const;

    int lauscher_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopp_{false};

    mutable std::mutex mutex_;
    Verhalten verhalten_ = Verhalten::Antwort;
    int verzoegerungMs_ = 0;
    bool proxyModus_ = false;
    QByteArray proxyZugang_;
    QMap<QByteArray, QByteArray> antworten_;
    QByteArray signiererCert_;
    std::function<QByteArray(const QByteArray &)> entschluessele_;
    QByteArray finanzamtKey_;
    std::vector<Anfrage> anfragen_;
};

// The answer the peer gives for a transfer kind when the test set none.
QByteArray standardAntwort(const Strukturbefund &anfrage);
// The standard answer with DatenLieferant and DatenTeil holding the given
// texts encrypted under the content key to the recipient certificate.
QByteArray verschluesselteAntwort(const Strukturbefund &anfrage, const QByteArray &lieferant,
                                  const QByteArray &datenteil, const QByteArray &inhaltsschluessel,
                                  const QByteArray &empfaengerCertDer);
// An answer refusing the envelope with the peer's finding as its text.
QByteArray fehlerAntwort(const Strukturbefund &anfrage, const QString &grund);

} // namespace elster::testpeer
