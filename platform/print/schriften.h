#pragma once
// Fonts of the printer records on this system: the Windows faces are served by
// the metric-compatible Liberation fonts, sizes are set in device pixels so
// that measuring and drawing agree on every device.

#include "platform/print/druckgeraet.h"

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRawFont>

namespace platform::print {

// Registers the substitutes (Arial, Times New Roman, Courier New and their
// old names); called by everything that builds a printer font.
void schriftersatzEinrichten();

// The Qt font of `f` for a device of `aufloesung` pixels per inch.
QFont qtSchrift(const Schrift &f, int aufloesung);

// Measures of a Qt font built by qtSchrift.
Schriftmetrik messeSchrift(const QFont &font);

// A text laid out glyph by glyph along the baseline, without shaping: list
// lines are plain text, and shaping every line twice (measure, draw) was the
// larger part of printing. `vollstaendig` is false when the font lacks a
// character; such texts are measured and drawn through the shaper, which
// finds a fallback font.
struct Glyphen {
    QList<quint32> indizes;
    QList<QPointF> positionen;
    qreal breite = 0;
    bool vollstaendig = true;
};
Glyphen glyphen(const QRawFont &font, const QString &text);
// The glyph run of a complete text, with the font's underline and strike-out.
QGlyphRun glyphenlauf(const QRawFont &raw, const QFont &font, const Glyphen &g);

} // namespace platform::print
