// The Windows printer access on a recording back end: the text device, the
// graphic elements of a line, printer selection and paper bins.

#include "foundation/hdinit.h"
#include "foundation/ui.h"
#include "foundation/winprn.h"
#include "platform/print/druckauftrag.h"
#include "platform/print/tests/druck_helper.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::print::Zeichenbefehl;

namespace {

// Records only; knows one printer of the print service.
class Aufzeichner : public platform::print::Druckauftrag {
public:
    // Exercises Print32 on a device that only records, so each test reads back drawing commands
    // instead of output. Aufzeichner reports one printer and logs every selection that reaches it.
    // The fixture's oeffnen opens Print32 with the PDF record from testhilfe, sets Courier New 10
    // and margins, and must run before any text is written. The tests then check text positions,
    // the widths of picture and rule elements, printer lookup, fonts across a page break and the
    // page picture. Tests that change globals (grafiktabelle, fu_spalte14) set them back before
    // they end.
    Aufzeichner() { setzeNurAufzeichnen(true); }
    QStringList verfuegbareDrucker() const override { return {QStringLiteral("Kyocera_FS-2100")}; }
    // Accepts every name and appends it to gewaehlt, so a test can count how many selections
    // actually reached the device.
    bool waehleDrucker(const QString &name) override
    {
        gewaehlt << name;
        return true;
    }
    QStringList gewaehlt;
};

class Print32Test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "print32_test";
        static char *argv[] = {name, nullptr};
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);
    }

    // With these margins the recorded text starts at x 50 and at y 100 plus one line height, as
    // the first test shows.
    void oeffnen()
    {
        foundation::DruckerSatz satz = testhilfe::pdfSatz(1, 1);
        ASSERT_TRUE(p32.oeffnen(satz, true, 1, false));
        foundation::DruckerSchrift f;
        f.name = "Courier New";
        f.groesse = 10;
        p32.setzeSchrift(f);
        p32.setzeRaender(100, 100, 50);
    }
    // Only the last recorded page; a test that has started a further page reads
    // aufzeichnung().seiten by index instead.
    const std::vector<Zeichenbefehl> &befehle() const { return geraet.aufzeichnung().seiten.back().befehle; }

    foundation::RecordingUi ui;
    foundation::ScopedUi scoped{ui};
    Aufzeichner geraet;
    foundation::Print32 p32{geraet};
};

// The first baseline lies one line height below the top margin (100 + lh). x moves on by the
// measured width of the text before it, so "c" lands at 50 + textbreite("Ab"). zeilenende returns
// x to the margin and adds one line height. The single byte 0xE4 is recorded as the Unicode "ä".
TEST_F(Print32Test, TextDeviceWritesAtTheBaselineAndMovesByTextWidthAndLineHeight)
{
    oeffnen();
    const int lh = p32.zeilenhoehe();
    p32.schreibeText("Ab");
    p32.schreibeText("c");
    p32.zeilenende();
    p32.schreibeText("\xe4"); // ANSI ä
    ASSERT_EQ(befehle().size(), 3u);
    EXPECT_EQ(befehle()[0].x, 50);
    EXPECT_EQ(befehle()[0].y, 100 + lh);
    EXPECT_EQ(befehle()[1].x, 50 + geraet.textbreite(QStringLiteral("Ab")));
    EXPECT_EQ(befehle()[2].x, 50);
    EXPECT_EQ(befehle()[2].y, 100 + 2 * lh);
    EXPECT_EQ(befehle()[2].text, QStringLiteral("ä"));
}

// Table entry 7 has width 9 and 3 rows, and the element takes 9 + 1 = 10 characters: with w = 40
// the picture is 400 wide and one line high. It is placed at the margin plus the x before it, and
// lowered by the font's descent. It records row 2 of 3, and x moves on by the same 400.
TEST_F(Print32Test, PictureElementIsWidthPlusOneCharactersWideAndDrawsItsRow)
{
    QTemporaryDir dir;
    QImage img(20, 30, QImage::Format_RGB32);
    img.fill(Qt::black);
    const QString datei = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(img.save(datei));
    foundation::grafiktabelle[7] = {datei, 9, 3};

    oeffnen();
    const int w = 40;
    p32.schreibeText("ab");
    const int xVorher = p32.x();
    p32.zeichne_grafikelement(QByteArray("ab\xff\x07\x02\xfe", 6), w);
    ASSERT_EQ(befehle().size(), 2u);
    const Zeichenbefehl &b = befehle()[1];
    EXPECT_EQ(b.art, Zeichenbefehl::Art::Bild);
    EXPECT_EQ(b.x2, 10 * w);
    EXPECT_EQ(b.y2, p32.zeilenhoehe());
    EXPECT_EQ(b.zeile, 2);
    EXPECT_EQ(b.zeilen, 3);
    EXPECT_EQ(b.x, 50 + xVorher);
    EXPECT_EQ(b.y, 100 + geraet.metrik().unterlaenge);
    EXPECT_EQ(p32.x(), xVorher + 10 * w);
    foundation::grafiktabelle[7] = {};
}

// In each case the rule spans from its start byte to the end byte 0xFE, both included. "single"
// covers bytes 0 to 6, which is 7 columns, or 210 at width 30. "double" starts at byte 2, which is
// 3 columns. "double 255" runs from 0 to 4, which is 5 columns. Code 0 records nothing and leaves
// x at 0.
TEST_F(Print32Test, RuleElementsSpanFromTheStartToTheEndByte)
{
    struct Fall {
        const char *name;
        QByteArray zeile;
        int striche;
        int spalten;
    };
    const Fall faelle[] = {
        {"single", QByteArray("\xff\xfc    \xfe", 7), 1, 7},
        {"double", QByteArray("xx\xff\xfd\xfe", 5), 2, 3},
        {"double 255", QByteArray("\xff\xff\x20\x20\xfe", 5), 2, 5},
        {"code 0 draws nothing", QByteArray("\xff\x00\xfe", 3), 0, 0},
    };
    for (const Fall &f : faelle) {
        // Each case gets its own device and Print32 with zero margins, so the commands start empty
        // and x equals the raw offset.
        Aufzeichner g;
        foundation::Print32 p(g);
        ASSERT_TRUE(p.oeffnen(testhilfe::pdfSatz(1, 1), true, 1, false));
        p.setzeRaender(0, 0, 0);
        p.zeichne_grafikelement(f.zeile, 30);
        const auto &bs = g.aufzeichnung().seiten.back().befehle;
        ASSERT_EQ(int(bs.size()), f.striche) << f.name;
        for (const Zeichenbefehl &b : bs) {
            EXPECT_EQ(b.art, Zeichenbefehl::Art::Linie) << f.name;
            EXPECT_EQ(b.x2 - b.x, f.spalten * 30) << f.name;
            // Lines are 3/300 inch thick at 600 dpi; the two lines of a double rule lie 6/300 inch
            // apart.
            EXPECT_EQ(b.dicke, foundation::punkte300(3, 600)) << f.name;
        }
        if (f.striche == 2) {
            EXPECT_EQ(bs[1].y - bs[0].y, foundation::punkte300(6, 600)) << f.name;
        }
        EXPECT_EQ(p.x(), f.spalten * 30) << f.name;
    }
}

// Lookup ignores case and matches the space of the device name to the underscore of the service
// name. A second selection with the same name and port does not reach the device, because the
// printer is already current. A different port makes it not current. An unknown printer fails and
// shows the message through the UI.
TEST_F(Print32Test, PrinterIsFoundByDeviceNameAndNotSelectedAgain)
{
    EXPECT_EQ(foundation::Print32::druckername("kyocera fs-2100", geraet.verfuegbareDrucker()),
              QStringLiteral("Kyocera_FS-2100"));
    EXPECT_EQ(foundation::Print32::druckername("HP", geraet.verfuegbareDrucker()), QString());
    EXPECT_TRUE(p32.waehle_windowsdrucker("Kyocera FS-2100", "", "LPT1:"));
    EXPECT_TRUE(p32.ist_aktueller_drucker("Kyocera FS-2100", "", "LPT1:"));
    EXPECT_TRUE(p32.waehle_windowsdrucker("Kyocera FS-2100", "", "LPT1:"));
    EXPECT_EQ(geraet.gewaehlt.size(), 1);
    EXPECT_FALSE(p32.ist_aktueller_drucker("Kyocera FS-2100", "", "LPT2:"));
    EXPECT_FALSE(p32.waehle_windowsdrucker("HP LaserJet", "", ""));
    EXPECT_TRUE(ui.events.join(u'\n').contains(QStringLiteral("Das Setzen des Druckers war nicht erfolgreich!")));
}

// After a page break, x and y start again at 0, and the first text on the new page still uses the
// bold Arial 12 that was set before.
TEST_F(Print32Test, FontInUseContinuesOnTheNextPage)
{
    oeffnen();
    foundation::DruckerSchrift fett;
    fett.name = "Arial";
    fett.groesse = 12;
    fett.fett = true;
    p32.setzeSchrift(fett);
    ASSERT_TRUE(p32.seite_beenden());
    ASSERT_TRUE(p32.seite_beginnen());
    EXPECT_EQ(p32.x(), 0);
    EXPECT_EQ(p32.y(), 0);
    p32.schreibeText("x");
    const auto &a = geraet.aufzeichnung();
    ASSERT_EQ(a.seiten.size(), 2u);
    EXPECT_TRUE(a.schriften[a.seiten[1].befehle[0].schrift].fett);
    EXPECT_EQ(a.schriften[a.seiten[1].befehle[0].schrift].punkte, 12);
}

// A missing file leaves the page without a picture. A picture set after text is still recorded as
// the page background and drawn under it: the sample point shows grey at 600 dpi. With fu_spalte14
// the 10 x 10 picture keeps its pixel size, so the same point stays white.
TEST_F(Print32Test, PagePictureIsKeptUnderThePageAndMissingFilesAreIgnored)
{
    QTemporaryDir dir;
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::gray);
    const QString datei = dir.filePath(QStringLiteral("seite.png"));
    ASSERT_TRUE(img.save(datei));
    oeffnen();
    p32.drucke_bilddatei(dir.filePath(QStringLiteral("fehlt.png")));
    EXPECT_TRUE(geraet.aufzeichnung().seiten.back().hintergrund.isEmpty());
    p32.schreibeText("Text");
    p32.drucke_bilddatei(datei);
    EXPECT_EQ(geraet.aufzeichnung().seiten.back().hintergrund, datei);
    EXPECT_FALSE(geraet.aufzeichnung().seiten.back().hintergrundEigeneGroesse);

    // Drawn first: the text stays black on the grey page.
    const QImage bild = platform::print::seitenbild(geraet.aufzeichnung(), 0, 600);
    EXPECT_NEAR(qGray(bild.pixel(300, 500)), qGray(QColor(Qt::gray).rgb()), 3);

    // Per-user switch 14: the picture keeps its own pixel size.
    foundation::fu_spalte14 = true;
    p32.drucke_bilddatei(datei);
    foundation::fu_spalte14 = false;
    EXPECT_TRUE(geraet.aufzeichnung().seiten.back().hintergrundEigeneGroesse);
    const QImage klein = platform::print::seitenbild(geraet.aufzeichnung(), 0, 600);
    EXPECT_EQ(qGray(klein.pixel(300, 500)), 255);
}

} // namespace
