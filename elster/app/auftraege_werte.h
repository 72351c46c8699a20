#pragma once
// The values a filing job holds program-wide while it runs: the keys of the
// transfer, the supplier text and the header values of the envelope, the
// request path of the post. The job frame empties them at a job's start and
// end.

#include "elster/core/transferschluessel.h"
#include "elster/core/transferumschlag.h"

#include <QString>

namespace elster_app {

// Session key, tax office certificate, transport key pair of the running job.
elster::TransferSchluessel &schluessel();
// Supplier text of the running job (transfer header).
inline QString DatenLieferant;
// Verfahren, DatenArt, Vorgang, Testmerker and HerstellerID of the transfer.
inline elster::Jobwerte jobwerte;
// Request path of the post ("/ElsterAnmeldung", "/ElsterLohn").
inline QString anfragepfad;

// The tax office certificate is read again by the next job.
void setze_finanzamt_zertifikat_ungelesen();
// Session key and its initialisation vector.
void leere_sitzungsschluessel();
// The request values of the data fetch besides its header values; the data
// fetch keeps none of its own yet.
void leere_abholwerte();
// Transport certificate and key in both forms, the certificate text, the tax
// office certificate bytes. The session key stays until the next preparation.
void loesche_schluesselmaterial();

} // namespace elster_app
