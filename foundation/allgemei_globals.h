#pragma once
// Globals of module allgemei. The module's other globals (the file being
// worked on, the main window, the help context, ...) are declared here too.

namespace foundation {

// Factor between DM and EURO; read from "mw" at start, 1.95583 for DM.
inline double eurofaktor = 1.95583;

} // namespace foundation
