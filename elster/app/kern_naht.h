#pragma once
// SEAM: what the job frame needs of the parts of the ELSTER transfer core
// that are not there yet: the envelope's job values (Verfahren, supplier
// text), the encryption's key material and the answer evaluation's status.
// Each is replaced by the core's own value or routine once it is on main.

#include <QString>

namespace elster_app::naht {

// Status of the running job ('2' until the answer is judged; answer evaluation).
inline char uebertragungsstatus = '2';
// Supplier text of the running job (transfer header).
inline QString DatenLieferant;

// The tax office certificate is read again by the next job (encryption).
void setze_finanzamt_zertifikat_ungelesen();
// Session key and its initialisation vector (encryption).
void leere_sitzungsschluessel();
// The two request values of the data fetch besides its header values.
void leere_abholwerte();
// Transport certificate and key in both forms, the certificate text, the tax
// office certificate bytes (transport key pair, encryption).
void loesche_schluesselmaterial();

} // namespace elster_app::naht
