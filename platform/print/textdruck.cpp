/*
 * Prints lines one per line height inside an equal margin on all sides, and ends a page once
 * proSeite lines are on it.
 */
#include "platform/print/textdruck.h"

#include <cmath>

namespace platform::print {

QString druckeZeilen(DruckGeraet &g, const QStringList &zeilen, const TextdruckVorgabe &v)
{
    if (!g.beginneDokument(v.titel))
        return QStringLiteral("Der Druck konnte nicht begonnen werden");
    g.setzeSchrift(v.schrift);
    const Schriftmetrik m = g.metrik();
    // At least 1, so the division below cannot be by zero.
    const int zeilenhoehe = std::max(1, m.hoehe + m.externerAbstand);
    const int rand = int(std::lround(v.randCm / 2.54 * g.aufloesung()));
    // At least one line per page, even when the two margins take up the whole page height.
    const int proSeite = std::max(1, (g.seitenhoehe() - 2 * rand) / zeilenhoehe);
    int aufSeite = 0;
    for (const QString &z : zeilen) {
        // The break is checked before a line is printed, so a full last page is not followed by an
        // empty one; with no lines, one empty page is still ended.
        if (aufSeite == proSeite) {
            g.beendeSeite();
            g.beginneSeite();
            aufSeite = 0;
        }
        ++aufSeite;
        // Baseline at the bottom of the line's cell, as the job printing does.
        g.text(rand, rand + aufSeite * zeilenhoehe - m.externerAbstand, z);
    }
    g.beendeSeite();
    return g.beendeDokument();
}

} // namespace platform::print
