#pragma once
// The protocol request for sent payroll tax certificates: builds the request's
// data part (ProtokollAnforderung) from the stored sent copy and the stored
// answer of the certificate transfer, and keeps the ticket table that names
// the employee of each certificate in the protocols.
//
// Envelope seam: the request job encrypts the written data part and wraps it
// into an envelope of kind 4; the envelope takes DatenLieferant from
// protokollanforderung.datenlieferant (it replaces the supplier text that the
// job read from the client's supplier file).
#include <QList>
#include <QString>

namespace elster {

// Values collected for the last request (cut to the widths of the request).
struct ProtokollanforderungWerte {
    QString empfaenger_id;   // 1
    QString empfaenger;      // 2
    QString nutzdatenticket; // 20
    QString produktname;     // 50
    QString produktversion;  // 50
    QString datenlieferant;
    QString transferticket;  // 19
    QString publickey;
};
inline ProtokollanforderungWerte protokollanforderung;

// Writes the data part to `pfad` (replaced). `sendedatei` is the stored sent
// copy of the certificates (send\SENDLBpp.xml), `antwortdatei` the stored
// answer to them (send\RUECKpp.xml), `publickey` the transport public key text
// held at that moment (empty when the job has not loaded it yet).
bool erzeuge_protokollanforderung(const QString &pfad, const QString &sendedatei, const QString &antwortdatei,
                                  const QString &publickey = {});
// The request's data part as it is written (ISO-8859-1, CR LF as the
// authority expects). Exposed for the envelope and the tests.
QByteArray protokollanforderung_datenteil(const ProtokollanforderungWerte &w);

// One record of the ticket table.
struct TicketEintrag {
    QString nutzdatenticket; // 40
    QString name;            // 20
    QString vorname;         // 20
    QString nummer;          // 4
};

void oeffne_tickettabelle();
void schliesse_tickettabelle();
bool tickettabelle_offen();
const QList<TicketEintrag> &tickettabelle();
// Reads the stored sent copy of the period of `datei` (any file of the
// period in the send folder: "RUECK01.xml" leads to "sendlb01.xml") into the
// ticket table. Never shows a message.
bool lade_gesendete_lstb(const QString &datei);
// "nnnn - Name, Vorname" of the ticket, or empty.
QString mitarbeiter_zu_ticket(const QString &ticket);

} // namespace elster
