#pragma once
// Window globals of module Fnix: the program's main window, owner of message
// boxes and of the progress window.

#include <cstdint>

class QWidget;

namespace foundation {

inline QWidget *hauptform = nullptr;

// Help context of the running command (set by the base main window).
inline std::uint16_t DialogHelpId = 0;

} // namespace foundation
