// Printing plain lines (the text browser's print): pages break when full and
// every line sits one line height below the last.

#include "platform/print/druckauftrag.h"
#include "platform/print/tests/druck_helper.h"
#include "platform/print/textdruck.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs druckeZeilen once on a device that only records and once into a PDF that is rendered back.
// The fixture only makes sure a QGuiApplication exists before any test runs.
class Textdruck : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "textdruck_test";
        static char *argv[] = {name, nullptr};
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);
    }
};

// Redoes the function's layout with the default 1.5 cm margin at 600 dpi: lround(354.33) = 354
// pixels. The line height is the font height plus external leading. The expected page count is 150
// lines divided by the lines per page, rounded up.
TEST_F(Textdruck, LinesFillPagesAndBreakWhenFull)
{
    platform::print::Druckauftrag g;
    g.setzeNurAufzeichnen(true);
    QStringList zeilen;
    for (int i = 1; i <= 150; ++i)
        zeilen << QStringLiteral("Zeile %1").arg(i);
    ASSERT_EQ(platform::print::druckeZeilen(g, zeilen), QString());
    const auto &a = g.aufzeichnung();
    const platform::print::Schriftmetrik m = g.metrik();
    const int lh = m.hoehe + m.externerAbstand;
    const int rand = int(std::lround(1.5 / 2.54 * 600));
    const int proSeite = (a.hoehe - 2 * rand) / lh;
    ASSERT_EQ(int(a.seiten.size()), (150 + proSeite - 1) / proSeite);
    const auto &erste = a.seiten[0].befehle;
    ASSERT_EQ(int(erste.size()), proSeite);
    EXPECT_EQ(erste[1].y - erste[0].y, lh);
    EXPECT_EQ(erste[0].x, rand);
    // The last baseline plus the descent may reach at most one line height past the bottom margin.
    EXPECT_LE(erste.back().y + m.unterlaenge, a.hoehe - rand + lh);
    EXPECT_EQ(a.seiten[1].befehle[0].text, QStringLiteral("Zeile %1").arg(proSeite + 1));
    EXPECT_EQ(a.seiten[1].befehle[0].y, erste[0].y);
}

// The one-line PDF is rendered at 100 dpi; more than 50 dark pixels in the top-left area show that
// the umlaut line printed.
TEST_F(Textdruck, UmlautsReachThePdf)
{
    QTemporaryDir dir;
    platform::print::Druckauftrag g;
    const QString pdf = dir.filePath(QStringLiteral("browser.pdf"));
    g.setzePdfDatei(pdf);
    ASSERT_EQ(platform::print::druckeZeilen(g, {QStringLiteral("Größe Ä")}), QString());
    const auto seiten = testhilfe::pdfSeiten(pdf, 100);
    ASSERT_EQ(seiten.size(), 1u);
    EXPECT_GT(testhilfe::tinte(seiten[0], QRect(0, 0, 400, 150)).punkte, 50);
}

} // namespace
