#include "elster/app/kern_naht.h"

namespace elster_app::naht {

// SEAM: nothing is held yet; the encryption and the data fetch bring these.
void setze_finanzamt_zertifikat_ungelesen() {}
void leere_sitzungsschluessel() {}
void leere_abholwerte() {}
void loesche_schluesselmaterial() {}

} // namespace elster_app::naht
