/*
 * Passes each protocol line, message box and error of the transfer routines on to the program's
 * shared protocol routines.
 */
#include "elster/app/programmprotokoll.h"

#include "elster/core/protokoll.h"

namespace elster_app {

void ProgrammProtokoll::zeile(const QString &text) { elster::protokoll_zeile(text); }
void ProgrammProtokoll::meldung(const QString &text) { elster::protokoll_meldung(text); }
void ProgrammProtokoll::zeige_fehler(const QString &text) { elster::zeige_fehler(text); }

} // namespace elster_app
