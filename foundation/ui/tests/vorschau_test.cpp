// The page preview: words as strokes in the thumbnails, the limits of a page,
#include "foundation/ui/tests/qt_test_support.h"
// graphic elements, blocks of 14 pages and the buttons.

#include "foundation/ausgabe.h"
#include "foundation/ui/vorschau.h"
#include "foundation/winprn.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>

#include <gtest/gtest.h>

using namespace foundation;

namespace {

const auto *umgebung = ::testing::AddGlobalTestEnvironment(new testsupport::QtAppEnvironment);

bool schwarz(const QImage &img, int x, int y) { return qGray(img.pixel(x, y)) < 128; }

// Dark pixels of row y between x1 and x2 inclusive.
int strich(const QImage &img, int y, int x1, int x2)
{
    int n = 0;
    for (int x = x1; x <= x2; ++x)
        n += schwarz(img, x, y);
    return n;
}

TEST(VorschauSeiten, EveryWordIsAStrokeOfItsCharacters)
{
    VorschauSeiten s;
    s.schreibeZeile("ab  cde");
    const QImage img = s.bild();
    // Line 1 of page 1 at y = 3; "ab" covers positions 1-2, "cde" 5-7.
    EXPECT_EQ(strich(img, 3, 3, 5), 3);
    EXPECT_FALSE(schwarz(img, 6, 3));
    EXPECT_EQ(strich(img, 3, 7, 10), 4);
    EXPECT_FALSE(schwarz(img, 11, 3));
    // An empty line between two written ones stays blank.
    EXPECT_FALSE(schwarz(img, 4, 5));
    // The grid: frame, the row divider and the column dividers.
    EXPECT_TRUE(schwarz(img, 0, 100));
    EXPECT_TRUE(schwarz(img, 40, 148));
    EXPECT_TRUE(schwarz(img, 86, 50));
    EXPECT_TRUE(schwarz(img, 516, 250));
    EXPECT_TRUE(schwarz(img, 602, 10));
}

TEST(VorschauSeiten, PagesFillTheGridRowByRow)
{
    VorschauSeiten s;
    for (int k = 1; k <= 8; ++k) {
        s.schreibeZeile("x");
        s.schreibeZeile("Seite");
        if (k < 8) {
            EXPECT_FALSE(s.seitenvorschub());
        }
    }
    EXPECT_EQ(s.seite(), 8);
    EXPECT_EQ(s.spalte(), 1);
    EXPECT_EQ(s.reihe(), 2);
    const QImage img = s.bild();
    // Page 3, line 2: column 3 (x0 = 172), y = 5, positions 1..5.
    EXPECT_EQ(strich(img, 5, 172 + 3, 172 + 8), 6);
    // Page 8, line 2: second row (y = 148 + 5).
    EXPECT_EQ(strich(img, 153, 3, 8), 6);
}

TEST(VorschauSeiten, KeepsAtMost72LinesOf80Characters)
{
    VorschauSeiten s;
    s.schreibeZeile(QByteArray(100, 'x'));
    for (int n = 2; n <= 74; ++n)
        s.schreibeZeile("zeile");
    EXPECT_EQ(s.zeile(), 75);
    EXPECT_EQ(s.text(1, 1).size(), 80);
    EXPECT_EQ(s.text(1, 72), QByteArray("zeile"));
    const QImage img = s.bild();
    // The long line ends at position 80.
    EXPECT_TRUE(schwarz(img, 83, 3));
    EXPECT_FALSE(schwarz(img, 84, 3));
    // Line 72 is the last one drawn (y = 145), nothing below it.
    EXPECT_TRUE(schwarz(img, 4, 145));
    EXPECT_FALSE(schwarz(img, 4, 147));
}

TEST(VorschauSeiten, GraphicElementsSitTwoPixelsLowerInTheSecondRow)
{
    VorschauSeiten s;
    for (int k = 1; k < 8; ++k)
        s.seitenvorschub();
    s.schreibeZeile("");
    // Page 8, line 2: "ab", then a rule element over positions 3..8.
    s.schreibeZeile(QByteArray("ab\xff\xfc   \xfe", 8));
    const QImage img = s.bild();
    EXPECT_EQ(strich(img, 155, 5, 10), 6); // the rule, y = 150 + 2·2 + 1
    EXPECT_TRUE(schwarz(img, 3, 153));    // the word "ab" on y = 148 + 2·2 + 1
    EXPECT_FALSE(schwarz(img, 3, 155));
}

TEST(VorschauSeiten, PictureElementsDrawTheirRowWidthPlusOnePixelsWide)
{
    QTemporaryDir dir;
    QImage logo(10, 20, QImage::Format_RGB32);
    logo.fill(Qt::white);
    for (int y = 10; y < 20; ++y) // only the lower half has ink
        for (int x = 0; x < 10; ++x)
            logo.setPixel(x, y, qRgb(0, 0, 0));
    const QString datei = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(datei));
    grafiktabelle[9] = {datei, 5, 2};

    VorschauSeiten s;
    s.schreibeZeile(QByteArray("\xff\x09\x01\xfe", 4)); // row 1: white
    s.schreibeZeile(QByteArray("\xff\x09\x02\xfe", 4)); // row 2: black
    const QImage img = s.bild();
    EXPECT_EQ(strich(img, 5, 3, 8), 6);
    EXPECT_FALSE(schwarz(img, 9, 5));
    EXPECT_EQ(strich(img, 3, 3, 8), 0);
    grafiktabelle[9] = {};
}

class VorschauFenster : public ::testing::Test {
protected:
    // Presses a button as soon as the preview waits.
    void drueckeGleich(QPushButton *(TVorschau::*knopf)() const)
    {
        QTimer::singleShot(0, [this, knopf] { (a.fenster()->*knopf)()->click(); });
    }
    void seite(const QByteArray &text)
    {
        a.schreibe(text + "\r\n");
    }
    VorschauAnzeige a;
};

TEST_F(VorschauFenster, TheFifteenthPageStartsAnEmptyGridAfterWeiter)
{
    ASSERT_TRUE(a.oeffnen(72));
    for (int k = 1; k <= 13; ++k) {
        seite("Seite");
        ASSERT_TRUE(a.naechsteSeite());
    }
    seite("Seite 14");
    drueckeGleich(&TVorschau::weiterKnopf);
    ASSERT_TRUE(a.naechsteSeite());
    EXPECT_EQ(a.fenster()->antwort(), 1);
    seite("Seite 15");
    const QImage img = a.fenster()->raster();
    EXPECT_EQ(strich(img, 3, 3, 6), 4);            // page 15 in the first thumbnail
    EXPECT_EQ(strich(img, 3, 86 + 3, 86 + 7), 0);  // page 2 of the old block is gone
    EXPECT_EQ(strich(img, 151, 3, 10), 0);         // and page 8 too

    drueckeGleich(&TVorschau::abbruchKnopf);
    a.zeigeUndWarte();
    EXPECT_EQ(a.fenster()->antwort(), 2);
    a.schliessen();
    EXPECT_EQ(a.fenster(), nullptr);
}

TEST_F(VorschauFenster, AbbruchAtAFullBlockCancelsAndOnlyAbbruchClosesTheWindow)
{
    ASSERT_TRUE(a.oeffnen(72));
    EXPECT_FALSE(a.fenster()->close());
    EXPECT_TRUE(a.fenster()->isVisible());
    for (int k = 1; k <= 13; ++k)
        ASSERT_TRUE(a.naechsteSeite());
    drueckeGleich(&TVorschau::abbruchKnopf);
    EXPECT_FALSE(a.naechsteSeite());
    EXPECT_TRUE(a.fenster()->close());
    a.schliessen();
}

TEST(VorschauGeraet, AJobOnTheEnginePutsItsLinesIntoThePreview)
{
    VorschauAnzeige a;
    AusgabeUmgebung u;
    u.vorschau = &a;
    Ausgabe3 eng(u);
    eng.dosdruck = false;
    eng.ausgabe_fragen = false;
    eng.abbruchfenster_anzeigen = false;
    eng.ausgabeziel = 13;
    eng.zorviwahl = 1;
    DruckerSatz &satz = eng.drucker[1];
    char *d = satz.bytes.data() + 271;
    std::strncpy(d + 18, "Courier New", 31);
    satz.setzeSchriftgroesse(1, 10);
    ASSERT_TRUE(eng.oeffne_ausgabe(true, {}, false, 1));
    // Font 1 measured on an A4 page: Courier New 10 gives about 74 lines.
    EXPECT_EQ(eng.drucknetto, vorschau_seitenzeilen_a4(satz));
    EXPECT_GT(eng.drucknetto, 60);
    eng.druckeln("Summe 12,50");
    ASSERT_NE(a.fenster(), nullptr);
    EXPECT_EQ(a.fenster()->seiten().text(1, 1), QByteArray("Summe 12,50"));
    QTimer::singleShot(0, [&] { a.fenster()->weiterKnopf()->click(); });
    eng.close_drucker();
    EXPECT_EQ(a.fenster(), nullptr);
}

} // namespace
