#pragma once
// The status panel of a run: a small window with a title and the key of the
// record being processed; Escape asks the run to stop.

#include <QString>

class QWidget;

namespace foundation {

void PanelOn(const QString &Titel);
void SetInfo(const QString &S);
void PanelOff();
// Sets Abbruch to true once Escape was pressed while the panel was open
// (leaves it alone otherwise).
void ESCPanel(bool &Abbruch);
// The panel while it is open, else null.
QWidget *StatusPanel();

} // namespace foundation
