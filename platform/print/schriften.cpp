/*
 * Turns recorded font descriptions into Qt fonts sized in device pixels, measures them, and lays
 * out plain text as glyph runs without shaping. qtSchrift registers the Windows-name substitutes
 * on first use. glyphen supplies both the width used for measuring and the positions used for
 * drawing, so the two agree.
 */
#include "platform/print/schriften.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace platform::print {

void schriftersatzEinrichten()
{
    static std::once_flag einmal;
    // call_once makes the registration happen once, even when several threads build fonts.
    std::call_once(einmal, [] {
        const struct {
            const char *windows;
            const char *ersatz;
        } tabelle[] = {
            {"Arial", "Liberation Sans"},
            {"Helvetica", "Liberation Sans"},
            {"MS Sans Serif", "Liberation Sans"},
            {"Times New Roman", "Liberation Serif"},
            {"Times", "Liberation Serif"},
            {"Courier New", "Liberation Mono"},
            {"Courier", "Liberation Mono"},
            {"Fixedsys", "Liberation Mono"},
            {"Terminal", "Liberation Mono"},
        };
        for (const auto &e : tabelle)
            QFont::insertSubstitution(QString::fromLatin1(e.windows), QString::fromLatin1(e.ersatz));
    });
}

QFont qtSchrift(const Schrift &f, int aufloesung)
{
    schriftersatzEinrichten();
    QFont font(f.name.isEmpty() ? QStringLiteral("Courier New") : f.name);
    // Windows sizes are in points at the device's resolution.
    font.setPixelSize(std::max(1, int(std::lround(f.punkte * aufloesung / 72.0))));
    font.setBold(f.fett);
    font.setItalic(f.kursiv);
    font.setUnderline(f.unterstrichen);
    font.setStrikeOut(f.durchgestrichen);
    // Unhinted outlines: widths scale linearly, so measuring at one size and
    // drawing at another (preview, test images) keeps the columns.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

Schriftmetrik messeSchrift(const QFont &font)
{
    const QFontMetrics fm(font);
    Schriftmetrik m;
    m.oberlaenge = fm.ascent();
    m.unterlaenge = fm.descent();
    m.hoehe = m.oberlaenge + m.unterlaenge;
    // A negative leading is reported as 0.
    m.externerAbstand = std::max(0, fm.leading());
    m.mittlereBreite = fm.averageCharWidth();
    return m;
}

Glyphen glyphen(const QRawFont &font, const QString &text)
{
    Glyphen g;
    if (!font.isValid()) {
        g.vollstaendig = false;
        return g;
    }
    g.indizes = font.glyphIndexesForString(text);
    for (int i = 0; i < g.indizes.size(); ++i)
        if (g.indizes[i] == 0) {
            g.vollstaendig = false;
            return g;
        }
    const QList<QPointF> vorschub = font.advancesForGlyphIndexes(g.indizes, QRawFont::KernedAdvances);
    g.positionen.reserve(vorschub.size());
    qreal x = 0;
    // Positions are the running sum of advances: advances 10, 12, 8 give positions 0, 10, 22 and a
    // width of 30. An empty text is complete with width 0.
    for (const QPointF &v : vorschub) {
        g.positionen.append(QPointF(x, 0));
        x += v.x();
    }
    g.breite = x;
    return g;
}

QGlyphRun glyphenlauf(const QRawFont &raw, const QFont &font, const Glyphen &g)
{
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(g.indizes);
    run.setPositions(g.positionen);
    run.setUnderline(font.underline());
    run.setStrikeOut(font.strikeOut());
    return run;
}

} // namespace platform::print
