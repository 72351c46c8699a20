/*
 * Builds printer records for tests and inspects rendered pages. pdfSeiten rasterizes a PDF with
 * pdftoppm, and dunkel and tinte look for dark pixels in the resulting images.
 */
#include "platform/print/tests/druck_helper.h"

#include <QDir>
#include <QProcess>

#include <cstring>

namespace testhilfe {

void setzeSchrift(foundation::DruckerSatz &s, int n, const char *name, int punkte, bool fett)
{
    // Font n, counted from 1, occupies a zeroed 50-byte block starting at offset 271. The weight
    // goes low byte first into bytes 8 and 9, and the name into at most 31 bytes from byte 18, so
    // the block's last byte stays zero.
    char *d = s.bytes.data() + 271 + 50 * (n - 1);
    std::memset(d, 0, 50);
    const int gewicht = fett ? 700 : 400;
    d[8] = char(gewicht & 0xff);
    d[9] = char(gewicht >> 8);
    std::strncpy(d + 18, name, 31);
    s.setzeSchriftgroesse(n, std::int16_t(punkte));
}

foundation::DruckerSatz pdfSatz(double randObenCm, double randLinksCm)
{
    foundation::DruckerSatz s;
    s.setzeName("#XPS");
    setzeSchrift(s, 1, "Courier New", 10, false);
    setzeSchrift(s, 2, "Courier New", 20, false); // wide
    setzeSchrift(s, 5, "Courier New", 10, true);  // bold
    s.setzeReal48(2065, randObenCm);
    s.setzeReal48(2071, 1.0);
    s.setzeReal48(2077, randLinksCm);
    return s;
}

std::vector<QImage> pdfSeiten(const QString &pdf, int dpi)
{
    const QString stamm = pdf + QStringLiteral("-seite");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), pdf, stamm});
    // Waits at most 60 seconds; if the tool fails or is missing, no files match and the result is
    // empty.
    p.waitForFinished(60000);
    std::vector<QImage> seiten;
    const QFileInfo fi(pdf);
    // Page images are found by name pattern next to the PDF and taken in name order.
    QStringList namen = QDir(fi.absolutePath())
                            .entryList({fi.fileName() + QStringLiteral("-seite-*.png")}, QDir::Files, QDir::Name);
    for (const QString &n : namen)
        seiten.push_back(QImage(fi.absoluteDir().filePath(n)).convertToFormat(QImage::Format_RGB32));
    return seiten;
}

bool dunkel(const QImage &img, int x, int y, int grenze)
{
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height())
        return false;
    return qGray(img.pixel(x, y)) < grenze;
}

Tinte tinte(const QImage &img, const QRect &bereich, int grenze)
{
    Tinte t;
    // The region is clamped to the image; an empty result has no dark pixels and a default box.
    for (int y = std::max(0, bereich.top()); y <= std::min(img.height() - 1, bereich.bottom()); ++y)
        for (int x = std::max(0, bereich.left()); x <= std::min(img.width() - 1, bereich.right()); ++x)
            if (qGray(img.pixel(x, y)) < grenze) {
                if (t.punkte == 0)
                    t.box = QRect(x, y, 1, 1);
                else
                    t.box = t.box.united(QRect(x, y, 1, 1));
                ++t.punkte;
            }
    return t;
}

} // namespace testhilfe
