#pragma once
// A printed page recorded as a list of drawing commands in device pixels, so
// that it can be drawn again: onto the printer when the document ends (the
// page background first, whatever the order of the calls), into the preview
// and into test images.

#include "platform/print/druckgeraet.h"

#include <QHash>
#include <QImage>
#include <QString>

#include <vector>

class QPainter;

namespace platform::print {

struct Zeichenbefehl {
    enum class Art : std::uint8_t { Text, Linie, Bild };
    Art art = Art::Text;
    int x = 0, y = 0;
    int x2 = 0, y2 = 0;    // rule end; picture width and height
    int dicke = 0;         // pen width of a rule
    int schrift = 0;       // text: index into the job's fonts
    int zeile = 1, zeilen = 1; // picture strip
    QString text;          // text, or the picture file
};

struct Seite {
    std::vector<Zeichenbefehl> befehle;
    QString hintergrund;          // picture file under the page
    bool hintergrundEigeneGroesse = false;
    int schacht = 0;              // Windows paper bin, 0 = unchanged
};

// All pages of one document with the fonts their texts use.
struct Aufzeichnung {
    int aufloesung = 600;
    int breite = 0, hoehe = 0; // page in pixels
    std::vector<Schrift> schriften;
    std::vector<Seite> seiten;
};

// Loaded picture files, shared by the pages of a document.
class BildSpeicher {
public:
    const QImage &bild(const QString &datei);

private:
    QHash<QString, QImage> bilder_;
};

// Draws page `nr` (from 0) onto a painter whose coordinates are the
// recording's device pixels (scale the painter for other devices).
void zeichneSeite(QPainter &p, const Aufzeichnung &a, int nr, BildSpeicher &bilder);

// The page rendered into an image `breitePixel` wide (white paper).
QImage seitenbild(const Aufzeichnung &a, int nr, int breitePixel);

} // namespace platform::print
