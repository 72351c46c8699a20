#pragma once
// The transfer steps that every filing job shares, from the transport key to
// the post: keys, encryption of the supplier text, the data part and the
// transport certificate, the envelope with its signature, the HTTP post.
// Each step reports into the run's protocol; false means the job goes on to
// its end.

#include "elster/core/transferumschlag.h"
#include "elster/core/verbindung.h"

#include <QByteArray>
#include <QString>

namespace elster {
class Signatur;
}

namespace elster_app {

// konf[1] + "elsterlink/" + the tax office certificate's file name.
QString finanzamt_zertifikatsdatei(int jahr_bei_programmstart);

class Sendeweg {
public:
    Sendeweg(elster::Signatur &signatur, QString finanzamt_zertifikat);

    elster::Transferumschlag umschlag;
    // The answer of the post; empty after a failed one.
    QByteArray antworttext;

    // Loads or creates the transport key pair; on success the line.
    bool transportschluessel(const QString &zeile);
    bool finanzamt_zertifikat();
    bool sitzungsschluessel();
    bool datenlieferant(const QString &text);
    bool datenteil(const QString &eingabedatei);
    bool transportschluessel_tag();
    // The envelope of the kind with the job values.
    bool elster_xml(int art);
    // Signs the envelope (the signature file or the chosen store certificate).
    bool signiere();
    // Posts the envelope to the request path; false (after the failure lines
    // and the message) when nothing was posted.
    bool sende();

private:
    elster::Signatur &signatur_;
    QString finanzamt_;
};

} // namespace elster_app
