// The text browser: line filter and display conversion, font and size
#include "foundation/ui/tests/qt_test_support.h"
// choices, go-to-line limits, search, OEM switch and the missing file.

#include "foundation/ui.h"
#include "foundation/ui/textbrowser.h"
#include "foundation/ui/textbrowser_zeilen.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace foundation;

namespace {

// Registers the environment that creates the one QApplication before any test runs. The pointer is
// kept only so the call runs during static initialisation.
const auto *umgebung = ::testing::AddGlobalTestEnvironment(new testsupport::QtAppEnvironment);

TEST(TextbrowFilter, DropsControlSequencesWithTheirParameterBytes)
{
    // Byte 0 drops itself and the byte after it. Byte 2 drops itself and the next three bytes.
    // Near the end of the data, both drop whatever is left.
    const struct {
        const char *name;
        QByteArray ein, aus;
    } faelle[] = {
        {"plain", "Summe 12,50", "Summe 12,50"},
        {"byte 0 takes one more", QByteArray("A\0\x05" "B", 4), "AB"},
        {"byte 2 takes three more", QByteArray("A\x02xyzB"), "AB"},
        {"byte 2 at the end", QByteArray("AB\x02x"), "AB"},
        {"byte 0 as last byte", QByteArray("AB\0", 3), "AB"},
        {"two sequences", QByteArray("\x02" "123" "X" "\0\x01" "Y", 8), "XY"},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(textbrow_filter(f.ein), f.aus) << f.name;
}

TEST(TextbrowAnzeige, ConvertsDosTextUnlessTheOemFontShowsIt)
{
    // 0x84 is ä in the DOS code page either way; 0xC4 is a box-drawing line
    // that only the OEM view draws as such.
    EXPECT_EQ(textbrow_anzeige("\x84", false), QStringLiteral("ä"));
    EXPECT_EQ(textbrow_anzeige("\x84", true), QStringLiteral("ä"));
    // With the OEM view on, each 0xC4 byte becomes one box-drawing character, so two bytes give
    // two characters.
    EXPECT_EQ(textbrow_anzeige("\xc4\xc4", true), QStringLiteral("──"));
    EXPECT_NE(textbrow_anzeige("\xc4", false), QStringLiteral("─"));
    // The display conversion also applies the control-sequence filter, so 0x02 and its three
    // parameter bytes vanish.
    EXPECT_EQ(textbrow_anzeige(QByteArray("a\x02xyzb"), true), QStringLiteral("ab"));
}

TEST(TextbrowZeilen, SplitsAtEveryLineEndAndMeasuresTheFirstElevenLines)
{
    // "\r\n", "\n" and a lone "\r" each end a line. "drei\r\r\n" therefore gives "drei" and then
    // an empty line.
    const QList<QByteArray> z = textbrow_zeilen("eins\r\nzwei\ndrei\r\r\nvier");
    EXPECT_EQ(z, (QList<QByteArray>{"eins", "zwei", "drei", "", "vier"}));
    // A final line end does not add an empty last line.
    EXPECT_EQ(textbrow_zeilen("a\r\n").size(), 1);

    QList<QByteArray> lang(11, QByteArray(74, 'x'));
    lang.append(QByteArray(200, 'y')); // line 12 does not count
    EXPECT_EQ(textbrow_laengste(lang), 74);
    EXPECT_FALSE(textbrow_vollbild(textbrow_laengste(lang)));
    lang[10] = QByteArray(75, 'x');
    // A longest line of 75 switches to full screen, while 74 does not.
    EXPECT_TRUE(textbrow_vollbild(textbrow_laengste(lang)));
}

TEST(TextbrowOemWahl, DependsOnScreenWidthResolutionAndLongestLine)
{
    const struct {
        int breite, dpi, laengste;
        // Width 640 turns OEM on above 80 characters, and 800 at 96 dpi above 99. At 120 dpi, 800
        // switches above 80 and 1024 above 102. At 96 dpi, 1024 and 1920 never switch within these
        // cases.
        OemWahl erwartet;
    } faelle[] = {
        {640, 96, 80, OemWahl::Unveraendert}, {640, 96, 81, OemWahl::Ein},
        {800, 96, 99, OemWahl::Unveraendert}, {800, 96, 100, OemWahl::Ein},
        {800, 120, 81, OemWahl::Ein},         {1024, 120, 102, OemWahl::Unveraendert},
        {1024, 120, 103, OemWahl::Ein},       {1024, 96, 200, OemWahl::Unveraendert},
        {1920, 96, 255, OemWahl::Unveraendert},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(textbrow_oemwahl(f.breite, f.dpi, f.laengste), f.erwartet)
            << f.breite << " " << f.dpi << " " << f.laengste;
}

TEST(TextbrowZielzeile, IsLimitedToTheFile)
{
    const struct {
        long eingabe, anzahl, erwartet;
    } faelle[] = {{0, 10, 1}, {-5, 10, 1}, {1, 10, 1}, {7, 10, 7}, {10, 10, 10}, {11, 10, 10}, {99999999, 10, 10}, {3, 0, 1}};
    for (const auto &f : faelle)
        EXPECT_EQ(textbrow_zielzeile(f.eingabe, f.anzahl), f.erwartet) << f.eingabe << " of " << f.anzahl;
}

void rechtsklick(QWidget *w)
{
    const QPointF p(5, 5);
    // A right-button press at (5,5) is sent straight to the widget, which is where TTextBrow's
    // event filter sees it.
    QMouseEvent e(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

class Browser : public ::testing::Test {
protected:
    void SetUp() override
    {
        b.setzeZeilen({"Kopf der Liste", "Position 1   Kupferrohr", "Position 2   Fitting", "\xc4\xc4\xc4\xc4",
                       "Summe"});
    }
    // Messages shown through ui() while the test runs end up in ui.events. The member order builds
    // ui before the browser and destroys the browser first.
    RecordingUi ui;
    ScopedUi scoped{ui};
    TTextBrow b;
};

TEST_F(Browser, GoToLineIsClampedAndShownInTheStatus)
{
    b.gehe_zu(3);
    EXPECT_EQ(b.zeile(), 3);
    EXPECT_EQ(b.statusZeile(), QStringLiteral("Zeile   : 3"));
    EXPECT_EQ(b.statusSpalte(), QStringLiteral("Spalte : 1"));
    b.gehe_zu(0);
    EXPECT_EQ(b.zeile(), 1);
    b.gehe_zu(500);
    EXPECT_EQ(b.zeile(), 5);
    EXPECT_EQ(b.spalte(), 1);
}

TEST_F(Browser, SearchMovesForwardAndBackwardAndReportsMisses)
{
    EXPECT_TRUE(b.suche_im_browser(QStringLiteral("position"), false, false));
    EXPECT_EQ(b.zeile(), 2);
    EXPECT_TRUE(b.suche_im_browser(QStringLiteral("Position"), false, true));
    EXPECT_EQ(b.zeile(), 3);
    EXPECT_FALSE(b.suche_im_browser(QStringLiteral("position"), false, true));
    ASSERT_EQ(ui.events.size(), 1);
    EXPECT_TRUE(ui.events[0].endsWith(QStringLiteral("\"position\" nicht gefunden!")));
    EXPECT_TRUE(b.suche_im_browser(QStringLiteral("Kopf"), true, false));
    EXPECT_EQ(b.zeile(), 1);

    TFFind dlg(&b);
    dlg.feldText()->setText(QStringLiteral("Summe"));
    EXPECT_TRUE(dlg.suchen());
    EXPECT_EQ(b.zeile(), 5);
    // A search through the dialog remembers its text in letzter_suchtext for the next dialog.
    EXPECT_EQ(letzter_suchtext, QStringLiteral("Summe"));
}

TEST_F(Browser, RightClickSwitchesToTheOemViewAndBack)
{
    EXPECT_NE(b.angezeigteZeile(4), QStringLiteral("────"));
    const QFont vorher = b.viewer()->font();
    rechtsklick(b.viewer()->viewport());
    EXPECT_TRUE(b.oemSchrift());
    EXPECT_EQ(b.angezeigteZeile(4), QStringLiteral("────"));
    // The OEM view uses a smaller font, and switching back restores the original font exactly.
    EXPECT_LT(b.viewer()->font().pointSize(), vorher.pointSize());
    rechtsklick(b.viewer()->viewport());
    EXPECT_FALSE(b.oemSchrift());
    EXPECT_EQ(b.viewer()->font(), vorher);
}

TEST_F(Browser, SelectAllTakesTheWholeText)
{
    b.knopf(QStringLiteral("&Markieren"))->click();
    EXPECT_TRUE(b.viewer()->textCursor().selectedText().startsWith(QStringLiteral("Kopf der Liste")));
    EXPECT_TRUE(b.viewer()->textCursor().selectedText().endsWith(QStringLiteral("Summe")));
}

TEST_F(Browser, PrintingHandsTheLinesToTheInstalledPrinter)
{
    // Without a print hook, the print button stays hidden. Whether it shows is decided when a
    // browser is built, so the hook must be installed before constructing mitDruck.
    EXPECT_FALSE(b.knopf(QStringLiteral("&Drucken"))->isVisibleTo(&b));
    QStringList gedruckt;
    setze_textbrowser_drucken([&](const QStringList &z, QWidget *) { gedruckt = z; });
    TTextBrow mitDruck;
    mitDruck.setzeZeilen({"A\x84", "B"});
    EXPECT_TRUE(mitDruck.knopf(QStringLiteral("&Drucken"))->isVisibleTo(&mitDruck));
    mitDruck.knopf(QStringLiteral("&Drucken"))->click();
    // The lines sent to the printer are converted without the OEM view, so 0x84 arrives as "ä".
    EXPECT_EQ(gedruckt, (QStringList{QStringLiteral("Aä"), QStringLiteral("B")}));
    // Clears the hook so later browsers hide the print button again.
    setze_textbrowser_drucken({});
}

TEST(ZeigeTextdatei, AMissingFileGivesTheMessageAndNoWindow)
{
    RecordingUi ui;
    ScopedUi scoped(ui);
    QTemporaryDir dir;
    const QString datei = dir.filePath(QStringLiteral("DRUCK7.TMP"));
    zeige_textdatei(datei);
    ASSERT_EQ(ui.events.size(), 1);
    EXPECT_TRUE(ui.events[0].endsWith(QStringLiteral("Datei (") + datei + QStringLiteral(") nicht gefunden")));
    // A missing file only shows the message and leaves no top-level window open.
    EXPECT_EQ(QApplication::topLevelWidgets().size(), 0);
}

} // namespace
