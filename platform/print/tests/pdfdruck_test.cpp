// A job through the output engine onto the printer back end, written as PDF
// and rendered back with pdftoppm: where the text, the rules and the page
// picture land, and which fonts survive a page break.

#include "foundation/ausgabe.h"
#include "foundation/ui.h"
#include "foundation/winprn.h"
#include "platform/print/druckauftrag.h"
#include "platform/print/tests/druck_helper.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace testhilfe;

namespace {

class PdfDruck : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "pdfdruck_test";
        static char *argv[] = {name, nullptr};
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        p32.xpsDatei = pdf();
        foundation::AusgabeUmgebung u;
        u.konf7 = dir.path();
        u.konf9 = dir.path();
        u.windows = &p32;
        eng = std::make_unique<foundation::Ausgabe3>(u);
        eng->dosdruck = false;
        eng->ausgabe_fragen = false;
        eng->abbruchfenster_anzeigen = false;
        eng->ausgabeziel = 1;
        eng->zorviwahl = 1;
        eng->formularwahl = 1;
        eng->drucker[1] = pdfSatz(2.54, 2.54); // margins of 600 pixels at 600 dpi
    }

    void oeffnen() { ASSERT_TRUE(eng->oeffne_ausgabe(true, {}, false, 1)); }
    std::vector<QImage> schliessenUndLesen()
    {
        EXPECT_TRUE(eng->close_drucker());
        EXPECT_EQ(p32.letzterFehler(), QString());
        return pdfSeiten(pdf(), kDpi);
    }
    QString pdf() const { return dir.filePath(QStringLiteral("job.pdf")); }
    // 600-dpi job pixels to pixels of the rendered page.
    static int px(double v) { return int(v * kDpi / 600.0 + 0.5); }

    static constexpr int kDpi = 300;
    static constexpr int kRand = 600;
    QTemporaryDir dir;
    foundation::RecordingUi ui;
    foundation::ScopedUi scoped{ui};
    platform::print::Druckauftrag geraet;
    foundation::Print32 p32{geraet};
    std::unique_ptr<foundation::Ausgabe3> eng;
};

TEST_F(PdfDruck, TextSitsOnTheBaselinesOverThePagePictureAndRulesSpanTheirElement)
{
    QImage hintergrund(50, 50, QImage::Format_RGB32);
    hintergrund.fill(QColor(200, 200, 200));
    const QString bild = dir.filePath(QStringLiteral("bg.png"));
    ASSERT_TRUE(hintergrund.save(bild));
    eng->formular[1].setzeBild(true, bild.toLatin1());

    oeffnen();
    const int lh = p32.zeilenhoehe();
    const int w = p32.zeichenbreite();
    const int unterlaenge = geraet.metrik().unterlaenge; // of font 1
    ASSERT_GT(lh, 50);
    ASSERT_GT(w, 20);
    for (int k = 0; k < 3; ++k)
        eng->druckeln("XXXXXXXXXX");
    // "AB", then a single rule over the element's 9 columns (255 ... 254).
    eng->druckeln(QByteArray("AB\xff\xfc      \xfe", 11));
    const auto seiten = schliessenUndLesen();
    ASSERT_EQ(seiten.size(), 1u);
    const QImage &s = seiten[0];

    for (int k = 1; k <= 3; ++k) {
        const int grundlinie = kRand + k * lh;
        const Tinte t = tinte(s, QRect(px(kRand), px(grundlinie - lh), px(10 * w), px(lh)), 100);
        ASSERT_GT(t.punkte, 0) << "line " << k;
        // Capital X stands on the baseline.
        EXPECT_NEAR(t.box.bottom() + 1, px(grundlinie), 2) << "line " << k;
        EXPECT_NEAR(t.box.left(), px(kRand), px(w) / 2 + 1) << "line " << k;
    }

    // The page picture lies under the page, the text stays black on it.
    EXPECT_NEAR(qGray(s.pixel(px(200), px(200))), 200, 12);
    EXPECT_GT(tinte(s, QRect(px(kRand), px(kRand), px(10 * w), px(lh)), 60).punkte, 20);

    // The rule: from X after "AB" over (254 - 255 + 1) = 9 character widths,
    // half a line below the top of its line plus the descent, 3/300 inch thick.
    const int start = kRand + 2 * w;
    const int ende = start + 9 * w;
    const int y = kRand + 3 * lh + unterlaenge + lh / 2 - foundation::punkte300(1, 600);
    for (int x : {start + 8, (start + ende) / 2, ende - 8})
        EXPECT_TRUE(dunkel(s, px(x), px(y))) << "x " << x;
    EXPECT_FALSE(dunkel(s, px(ende + 10), px(y)));
    const Tinte strich = tinte(s, QRect(px((start + ende) / 2), px(y - 20), 1, px(40)));
    EXPECT_NEAR(strich.punkte, px(foundation::punkte300(3, 600)), 1);
    EXPECT_NEAR(strich.box.center().y(), px(y), 1) << strich.box.top() << " " << strich.box.bottom() << " y " << px(y);
}

TEST_F(PdfDruck, WideAndBoldContinueAfterAPageBreak)
{
    oeffnen();
    const int netto = eng->drucknetto;
    ASSERT_GT(netto, 10);
    const int lh = p32.zeilenhoehe();
    eng->druckeln("XXXX"); // page 1: base font
    eng->breit(true);
    for (int i = 1; i < netto; ++i)
        eng->druckeln("");
    eng->druckeln("XXXX"); // page 2, first line: still wide
    eng->breit(false);
    eng->druckerschrift_ein(5);
    eng->neue_seite();
    eng->druckeln("XXXX"); // page 3: bold
    eng->druckerschrift_aus(5);
    const auto seiten = schliessenUndLesen();
    ASSERT_EQ(seiten.size(), 3u);

    const QRect band(px(kRand - 50), px(kRand - lh), px(20 * p32.zeichenbreite()), px(2 * lh));
    const Tinte normal = tinte(seiten[0], band);
    const Tinte breit = tinte(seiten[1], band);
    const Tinte fett = tinte(seiten[2], band);
    ASSERT_GT(normal.punkte, 0);
    EXPECT_NEAR(double(breit.box.width()) / normal.box.width(), 2.0, 0.2);
    EXPECT_NEAR(double(fett.box.width()) / normal.box.width(), 1.0, 0.15);
    EXPECT_GT(double(fett.punkte) / normal.punkte, 1.3);

    // The recording says the same in fonts.
    const auto &a = geraet.aufzeichnung();
    auto ersteSchrift = [&](int seite) {
        for (const auto &b : a.seiten[seite].befehle)
            if (b.art == platform::print::Zeichenbefehl::Art::Text)
                return a.schriften[b.schrift];
        return platform::print::Schrift{};
    };
    EXPECT_EQ(ersteSchrift(1).punkte, 20);
    EXPECT_TRUE(ersteSchrift(2).fett);
    EXPECT_FALSE(ersteSchrift(0).fett);
}

TEST_F(PdfDruck, AnUnknownPrinterIsReportedAndTheJobStaysSilent)
{
    eng->drucker[1].setzeName("Buero");
    eng->drucker[1].setzeGeraet("Gibt es nicht 4711");
    ASSERT_TRUE(eng->oeffne_ausgabe(true, {}, false, 1));
    EXPECT_NE(eng->DruckError, 0);
    EXPECT_TRUE(ui.events.join(u'\n').contains(QStringLiteral("Das Setzen des Druckers war nicht erfolgreich!")));
    eng->druckeln("nichts");
    eng->close_drucker();
    EXPECT_FALSE(QFileInfo::exists(pdf()));
}

} // namespace
