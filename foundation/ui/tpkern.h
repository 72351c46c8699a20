#pragma once
// Status text, Escape query and the message pump used by long-running work
// on the main thread.

#include <QString>

namespace foundation {

// Processes every pending event and returns when none is left. User input
// meant for other windows than the progress window and the status panel is
// dropped meanwhile (Escape is noted for ESCPressed and ESCPanel).
void NachrichtenVerarbeiten();
// Shows S as the status text: in the status panel when it is open, else in
// the status bar of the main window.
void Fwrite(const QString &S);
// True when Escape was pressed since the last call.
bool ESCPressed();

} // namespace foundation
