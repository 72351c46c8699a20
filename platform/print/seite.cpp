/*
 * Caches pictures by file name and replays a page's recorded commands onto a QPainter: the
 * background first, then text, rules and picture strips in recorded order. seitenbild wraps
 * zeichneSeite to render into an image of a chosen width by scaling the painter.
 */
#include "platform/print/seite.h"

#include "platform/print/schriften.h"

#include <QColor>
#include <QPainter>
#include <QPen>

namespace platform::print {

const QImage &BildSpeicher::bild(const QString &datei)
{
    auto it = bilder_.find(datei);
    // A file is read once; an unreadable file is kept as a null image, so it is not read again.
    if (it == bilder_.end())
        it = bilder_.insert(datei, QImage(datei));
    return *it;
}

namespace {

QColor farbeAus(std::uint32_t colorref)
{
    // The low byte is red: 0x000000FF gives pure red, 0x00FF0000 pure blue.
    return QColor(int(colorref & 0xff), int((colorref >> 8) & 0xff), int((colorref >> 16) & 0xff));
}

void zeichneBild(QPainter &p, const QImage &img, const QRect &ziel, int zeile, int zeilen)
{
    // Strip numbers outside 1..zeilen draw nothing.
    if (img.isNull() || zeilen < 1 || zeile < 1 || zeile > zeilen)
        return;
    // Strip boundaries rounded the same way for every strip, so the strips
    // of one picture join without gaps.
    const int oben = int(qint64(img.height()) * (zeile - 1) / zeilen);
    // The 64-bit product keeps large heights times strip numbers within range. Example: a
    // 100-pixel picture in 3 strips gives strip 2 rows 33 to 65 and strip 3 rows 66 to 99.
    const int unten = int(qint64(img.height()) * zeile / zeilen);
    p.drawImage(ziel, img, QRect(0, oben, img.width(), std::max(1, unten - oben)));
}

} // namespace

void zeichneSeite(QPainter &p, const Aufzeichnung &a, int nr, BildSpeicher &bilder)
{
    if (nr < 0 || nr >= int(a.seiten.size()))
        return;
    const Seite &s = a.seiten[nr];
    // save and restore keep the painter's font, pen and transform as the caller set them.
    p.save();
    if (!s.hintergrund.isEmpty()) {
        const QImage &img = bilder.bild(s.hintergrund);
        if (!img.isNull()) {
            const QRect ziel = s.hintergrundEigeneGroesse ? QRect(0, 0, img.width(), img.height())
                                                          : QRect(0, 0, a.breite, a.hoehe);
            p.drawImage(ziel, img);
        }
    }
    // Fonts of the job, built when first drawn.
    std::vector<std::pair<QFont, QRawFont>> fonts(a.schriften.size());
    std::vector<bool> gebaut(a.schriften.size(), false);
    int schriftAktiv = -1;
    for (const Zeichenbefehl &b : s.befehle) {
        switch (b.art) {
        case Zeichenbefehl::Art::Text:
        {
            if (b.schrift < 0 || b.schrift >= int(a.schriften.size()))
                break;
            if (!gebaut[b.schrift]) {
                const QFont f = qtSchrift(a.schriften[b.schrift], a.aufloesung);
                fonts[b.schrift] = {f, QRawFont::fromFont(f)};
                gebaut[b.schrift] = true;
            }
            const auto &[font, raw] = fonts[b.schrift];
            // Font and pen are set only when the font changes between texts.
            if (b.schrift != schriftAktiv) {
                schriftAktiv = b.schrift;
                p.setFont(font);
                p.setPen(farbeAus(a.schriften[b.schrift].farbe));
            }
            const Glyphen g = glyphen(raw, b.text);
            // Text is drawn at its baseline either way; the fallback lets the shaper find
            // substitute fonts for missing characters.
            if (g.vollstaendig)
                p.drawGlyphRun(QPointF(b.x, b.y), glyphenlauf(raw, font, g));
            else
                p.drawText(QPoint(b.x, b.y), b.text);
            break;
        }
        case Zeichenbefehl::Art::Linie: {
            QPen pen(Qt::black);
            pen.setWidth(std::max(1, b.dicke));
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            p.drawLine(b.x, b.y, b.x2, b.y2);
            schriftAktiv = -1; // the pen of the next text must be set again
            break;
        }
        case Zeichenbefehl::Art::Bild:
            zeichneBild(p, bilder.bild(b.text), QRect(b.x, b.y, b.x2, b.y2), b.zeile, b.zeilen);
            break;
        }
    }
    p.restore();
}

QImage seitenbild(const Aufzeichnung &a, int nr, int breitePixel)
{
    // Example: a page 4961 wide rendered 800 wide gives a factor of about 0.161, and a height of
    // 7016 becomes 1131.
    const double faktor = a.breite > 0 ? double(breitePixel) / a.breite : 1.0;
    QImage img(breitePixel, std::max(1, int(a.hoehe * faktor + 0.5)), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.scale(faktor, faktor);
    // A fresh picture cache per call, so each rendering reads the files again.
    BildSpeicher bilder;
    zeichneSeite(p, a, nr, bilder);
    return img;
}

} // namespace platform::print
