#pragma once
// Fonts of the printer records on this system: the Windows faces are served by
// the metric-compatible Liberation fonts, sizes are set in device pixels so
// that measuring and drawing agree on every device.

#include "platform/print/druckgeraet.h"

#include <QFont>

namespace platform::print {

// Registers the substitutes (Arial, Times New Roman, Courier New and their
// old names); called by everything that builds a printer font.
void schriftersatzEinrichten();

// The Qt font of `f` for a device of `aufloesung` pixels per inch.
QFont qtSchrift(const Schrift &f, int aufloesung);

// Measures of a Qt font built by qtSchrift.
Schriftmetrik messeSchrift(const QFont &font);

} // namespace platform::print
