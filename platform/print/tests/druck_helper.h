#pragma once
// Shared by the printer tests: printer records for PDF output and reading
// rendered pages back.

#include "foundation/druckpar.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <vector>

namespace testhilfe {

void setzeSchrift(foundation::DruckerSatz &s, int n, const char *name, int punkte, bool fett);
// A record named "#XPS" (PDF output) with font 1 Courier New 10, font 2 (wide)
// Courier New 20, font 5 (bold) Courier New 10 bold.
foundation::DruckerSatz pdfSatz(double randObenCm, double randLinksCm);

// The pages of a PDF rendered by pdftoppm.
std::vector<QImage> pdfSeiten(const QString &pdf, int dpi);

bool dunkel(const QImage &img, int x, int y, int grenze = 128);

struct Tinte {
    int punkte = 0;
    QRect box;
};
// The dark pixels inside `bereich` and their bounding box.
Tinte tinte(const QImage &img, const QRect &bereich, int grenze = 128);

} // namespace testhilfe
