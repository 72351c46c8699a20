#pragma once
// Window globals of module Fnix: the program's main window, owner of message
// boxes and of the progress window.

#include "foundation/fnix_globals.h"

class QWidget;

namespace foundation {

inline QWidget *hauptform = nullptr;

} // namespace foundation
