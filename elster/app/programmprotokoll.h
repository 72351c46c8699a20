#pragma once
// The transfer protocol of the run as the transfer routines see it: lines go
// into the program's protocol list, boxes through the shared message routines.

#include "elster/core/verbindung_protokoll.h"

namespace elster_app {

class ProgrammProtokoll : public elster::TransferProtokoll {
public:
    void zeile(const QString &text) override;
    void meldung(const QString &text) override;
    void zeige_fehler(const QString &text) override;
};

} // namespace elster_app
