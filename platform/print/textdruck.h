#pragma once
// Plain lines onto a printer: what the text browser prints. One line per
// line height of the font, a new page when the page is full, no wrapping.

#include "platform/print/druckgeraet.h"

#include <QStringList>

namespace platform::print {

struct TextdruckVorgabe {
    Schrift schrift;           // Courier New 10 by default
    double randCm = 1.5;       // every margin
    QString titel = QStringLiteral("Textbrowser");
};

// Prints `zeilen` as one document; an empty text on success, else what went
// wrong (nothing printed when the document could not be started).
QString druckeZeilen(DruckGeraet &g, const QStringList &zeilen, const TextdruckVorgabe &v = {});

} // namespace platform::print
