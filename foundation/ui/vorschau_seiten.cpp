/*
 * Holds the text of one block of 14 preview pages and paints it as thumbnails. schreibeZeile and
 * seitenvorschub fill page k_ line by line, and leeren starts a block over. zeichne draws the
 * grid, then for each page its words as strokes and its graphic elements, taking picture files
 * from grafiktabelle and caching them in bilder_.
 */
#include "foundation/ui/vorschau_seiten.h"

#include "foundation/winprn.h"

#include <QPainter>

#include <algorithm>

namespace foundation {

void VorschauSeiten::schreibeZeile(const QByteArray &zeile)
{
    // Lines past the 72nd only advance zeile_, and the next page feed resets it.
    if (zeile_ <= kZeilen)
        seiten_[k_ - 1][zeile_ - 1] = zeile.left(kZeichen);
    ++zeile_;
}

bool VorschauSeiten::seitenvorschub()
{
    ++k_;
    // The block is full once k_ reaches 15: the 14th feed makes k_ 15, (15 − 1) % 14 = 0, and k_
    // goes back to 1; earlier feeds such as the first (k_ 2, 1 % 14) are not full.
    const bool voll = (k_ - 1) % kSeiten == 0;
    if (voll)
        k_ = 1;
    zeile_ = 1;
    return voll;
}

void VorschauSeiten::leeren()
{
    for (auto &s : seiten_)
        s.fill(QByteArray());
    k_ = 1;
    zeile_ = 1;
}

void VorschauSeiten::zeichne_raster(QPainter &p)
{
    p.fillRect(0, 0, kBreite, kHoehe, Qt::white);
    p.setPen(QPen(Qt::black, 0));
    // Outer frame of 603 × 297 with the row divider at 148 and six column lines every 86 pixels,
    // giving seven columns.
    p.drawPolyline(QPolygon({QPoint(0, 0), QPoint(602, 0), QPoint(602, 296), QPoint(0, 296), QPoint(0, 0)}));
    p.drawLine(0, 148, 602, 148);
    for (int x = 86; x <= 516; x += 86)
        p.drawLine(x, 0, x, 296);
}

void VorschauSeiten::zeichne_woerter(QPainter &p, int c, int r, int n, const QByteArray &text)
{
    p.setPen(QPen(Qt::black, 0));
    // Row r starts at 148·(r − 1) and line n sits 2·n + 1 below that; for example, r = 2 and n = 1
    // give y = 151.
    const int y = 148 * (r - 1) + 2 * n + 1;
    const int x0 = 86 * (c - 1);
    const int laenge = int(text.size());
    for (int i = 0; i < laenge;) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        int j = i;
        // j ends on the last non-blank of the word that starts at i.
        while (j + 1 < laenge && text[j + 1] != ' ')
            ++j;
        // Positions from 1, above 80 counted as 80.
        const int s = std::min(i + 1, kZeichen), e = std::min(j + 1, kZeichen);
        // A word at indices 0..1 gives s = 1 and e = 2, and a stroke from x0 + 3 to x0 + 5.
        p.drawLine(x0 + 2 + s, y, x0 + 3 + e, y);
        i = j + 1;
    }
}

const QImage &VorschauSeiten::bild(int nr)
{
    auto it = bilder_.find(nr);
    if (it == bilder_.end()) {
        // The number indexes grafiktabelle directly; an entry without a file caches a null image,
        // which the caller skips.
        const GrafikEintrag &e = grafiktabelle[std::size_t(nr)];
        it = bilder_.insert(nr, e.datei.isEmpty() ? QImage() : QImage(e.datei));
    }
    return *it;
}

void VorschauSeiten::zeichne_grafik(QPainter &p, int c, int r)
{
    const auto &seite = seiten_[std::size_t(7 * (r - 1) + c - 1)];
    const int x0 = 86 * (c - 1) + 2;
    p.setPen(QPen(Qt::black, 0));
    for (int n = 1; n <= kZeilen; ++n) {
        const QByteArray &z = seite[std::size_t(n - 1)];
        // Elements sit on rows of 150 pixels, the words on rows of 148.
        const int y = 150 * (r - 1) + 2 * n + 1;
        // Each element runs from a 255 byte to the next 254 byte, with its code in the byte after
        // the 255; a 255 as the line's last byte, or one without a later 254, ends the scan of
        // that line.
        for (int s = int(z.indexOf(char(255))); s >= 0 && s + 1 < z.size(); s = int(z.indexOf(char(255), s + 1))) {
            const int e = int(z.indexOf(char(254), s + 1));
            if (e < 0)
                break;
            const int code = std::uint8_t(z[s + 1]);
            // Codes above 251 draw a stroke over the element's width, codes 1..251 draw one strip
            // of a picture, and code 0 draws nothing.
            if (code > 251) {
                // From s to e inclusive, positions from 1.
                p.drawLine(x0 + s + 1, y, x0 + s + 1 + (e - s + 1), y);
            } else if (code > 0 && s + 2 < z.size()) {
                const QImage &img = bild(code);
                const GrafikEintrag &g = grafiktabelle[std::size_t(code)];
                // The byte after the code picks the strip, counted from 1; with h pixels per row,
                // strip q is copied from y = (q − 1)·h into a slot 2 pixels high and breiteZeichen
                // + 1 wide.
                const int q = std::uint8_t(z[s + 2]);
                if (!img.isNull() && g.hoeheZeilen > 0 && q >= 1) {
                    const int h = std::max(1, img.height() / g.hoeheZeilen);
                    p.drawImage(QRect(x0 + s + 1, y, g.breiteZeichen + 1, 2), img,
                                QRect(0, (q - 1) * h, img.width(), h));
                }
            }
            // The next search starts after the end byte.
            s = e;
        }
    }
}

void VorschauSeiten::zeichne(QPainter &p)
{
    zeichne_raster(p);
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 7; ++c) {
            // Pages 1..7 fill the top row and pages 8..14 the bottom row.
            const auto &seite = seiten_[std::size_t(7 * (r - 1) + c - 1)];
            for (int n = 1; n <= kZeilen; ++n)
                if (!seite[std::size_t(n - 1)].isEmpty())
                    zeichne_woerter(p, c, r, n, seite[std::size_t(n - 1)]);
            zeichne_grafik(p, c, r);
        }
}

QImage VorschauSeiten::bild()
{
    QImage img(kBreite, kHoehe, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // The same drawing as the paint box, on a white image of the box's size.
    zeichne(p);
    return img;
}

} // namespace foundation
