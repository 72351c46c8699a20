#pragma once
// The pages of the page preview: 14 pages of a block, 72 lines of at most 80
// characters each, and their thumbnails on the 603 × 297 paint box (7 columns
// by 2 rows; a text line is 2 pixels high, a character 1 pixel wide, every
// word a horizontal stroke).

#include <QByteArray>
#include <QHash>
#include <QImage>

#include <array>

class QPainter;

namespace foundation {

class VorschauSeiten {
public:
    static constexpr int kSeiten = 14, kZeilen = 72, kZeichen = 80;
    static constexpr int kBreite = 603, kHoehe = 297;

    // Page k of the block (1..14) and the next line on it (from 1).
    int seite() const { return k_; }
    int zeile() const { return zeile_; }
    int spalte() const { return (k_ - 1) % 7 + 1; }
    int reihe() const { return (k_ - 1) / 7 + 1; }
    // Line n (1..72) of page k (1..14) as kept.
    const QByteArray &text(int k, int n) const { return seiten_[k - 1][n - 1]; }

    // Stores one line on the current page (its first 80 characters; lines
    // after the 72nd are counted but not kept).
    void schreibeZeile(const QByteArray &zeile);
    // Next page; true when the block of 14 is full (the preview then waits
    // and starts the next block with `leeren`).
    bool seitenvorschub();
    // Empty buffers, page 1, line 1.
    void leeren();

    // The thumbnails of the block as the paint box shows them.
    void zeichne(QPainter &p);
    QImage bild();

    static void zeichne_raster(QPainter &p);
    static void zeichne_woerter(QPainter &p, int c, int r, int n, const QByteArray &text);
    void zeichne_grafik(QPainter &p, int c, int r);

private:
    const QImage &bild(int nr);

    std::array<std::array<QByteArray, kZeilen>, kSeiten> seiten_{};
    int k_ = 1;
    int zeile_ = 1;
    QHash<int, QImage> bilder_;
};

} // namespace foundation
