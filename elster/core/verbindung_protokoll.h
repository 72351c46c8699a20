#pragma once
// Where the transfer routines report: the transfer protocol of the run. The
// protocol unit implements it for the program; tests record the calls.

#include <QString>
#include <QStringList>

namespace elster {

class TransferProtokoll {
public:
    virtual ~TransferProtokoll() = default;
    // `protokoll_zeile`: one line into the protocol.
    virtual void zeile(const QString &text) = 0;
    // `protokoll_meldung`: the line, and the same text in a message box.
    virtual void meldung(const QString &text) = 0;
    // `zeige_fehler`: the text in a message box only.
    virtual void zeige_fehler(const QString &text) = 0;
};

// Keeps lines and boxes apart, for tests and for callers that print later.
class AufzeichnendesProtokoll : public TransferProtokoll {
public:
    QStringList zeilen;  // protocol lines in order
    QStringList boxen;   // texts shown in message boxes

    void zeile(const QString &text) override { zeilen << text; }
    void meldung(const QString &text) override
    {
        zeilen << text;
        boxen << text;
    }
    void zeige_fehler(const QString &text) override { boxen << text; }
};

} // namespace elster
