#pragma once
// Between the message pump and the status panel.

namespace foundation {

// Escape was pressed while the pump ran.
void panelEscape();

} // namespace foundation
