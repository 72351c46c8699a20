// Line conversion per device, the font stack and the splitting of
// Windows-printer lines.

#include "foundation/druckpar.h"
#include "foundation/ui.h"
#include "foundation/zeilenkonv.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace foundation;

namespace {

QByteArray b(std::initializer_list<int> bytes)
{
    QByteArray s;
    for (int c : bytes)
        s += char(c);
    return s;
}

// Printer 1..7 with the default ESC/P control strings (as the conversion from
// the old file builds them) and printer umlauts of the German ISO-646 set.
struct Saetze {
    DruckerTabelle t;
    Saetze()
    {
        // Two default old records give the table as the conversion builds it; records 4 and 8 then
        // get umlaut sets whose seven positions correspond, which the umlaut test relies on.
        wandle_druckpar_dat(AlterDruckparSatz{}, AlterDruckparSatz{}, t);
        t[4].setzeUmlaute("[\\]{|}~");
        t[8].setzeUmlaute("AOUaous");
    }
    KonvKontext kontext(int ziel, bool dos) const
    {
        // satz always points at record 4 and satz8 at record 8, whatever the target; both pointers
        // refer into t, so the Saetze must outlive the context.
        KonvKontext k;
        k.ausgabeziel = ziel;
        k.dosdruck = dos;
        k.satz = &t[4];
        k.satz8 = &t[8];
        return k;
    }
};

} // namespace

TEST(Zeilenkonv, DevicesSeeTheAttributeCodesTheirWay)
{
    Saetze s;
    // 14 and 20 are the same wide pair as 200 and 201 below; every target that outputs something
    // adds one blank at each end of the line.
    const QByteArray total = char(14) + QByteArray("Total") + char(20);
    struct Fall {
        const char *was;
        int ziel;
        bool dos;
        QByteArray ein, aus;
    };
    // Targets 0, 9 and 10 produce nothing, and screen, file and preview drop the attribute codes.
    // The DOS printer sends control codes and the queue writes a 0 followed by a code. The Windows
    // printer writes 3, a font number, then 0 for on or 1 for off.
    const Fall faelle[] = {
        {"DOS printer", 4, true, total, QByteArray(" \x0eTotal\x14 ")},
        {"screen", 11, true, total, QByteArray(" Total ")},
        {"screen, Windows mode", 11, false, total, QByteArray(" Total ")},
        {"file", 8, true, total, QByteArray(" Total ")},
        {"queue", 12, true, total, b({' ', 0, 3}) + "Total" + b({0, 4, ' '})},
        {"Windows printer", 4, false, total, b({' ', 3, 2, 0}) + "Total" + b({3, 2, 1, ' '})},
        {"preview", 13, true, total, QByteArray(" Total ")},
        {"nothing", 0, true, total, QByteArray()},
        {"record 9", 9, true, total, QByteArray()},
        {"record 10", 10, false, total, QByteArray()},
        // every attribute pair on a DOS printer
        {"DOS condensed", 4, true, b({15, 'x', 18}), QByteArray(" \x0fx\x12 ")},
        {"DOS condensed alt", 4, true, b({206, 'x', 207}), QByteArray(" \x0fx\x12 ")},
        {"DOS wide alt", 4, true, b({200, 'x', 201}), QByteArray(" \x0ex\x14 ")},
        {"DOS underline", 4, true, b({202, 'x', 203}), QByteArray(" \x1b-\x01x\x1b-", 7) + b({0, ' '})},
        {"DOS bold", 4, true, b({204, 'x', 205}), QByteArray(" \x1b" "Ex\x1b" "F ")},
        // every attribute pair on the queue
        {"queue condensed", 12, true, b({15, 'x', 207}), b({' ', 0, 5, 'x', 0, 6, ' '})},
        {"queue underline", 12, true, b({202, 'x', 203}), b({' ', 0, 7, 'x', 0, 8, ' '})},
        {"queue bold", 12, true, b({204, 'x', 205}), b({' ', 0, 9, 'x', 0, 10, ' '})},
        // every attribute pair on a Windows printer
        {"Windows condensed", 4, false, b({15, 'x', 18}), b({' ', 3, 3, 0, 'x', 3, 3, 1, ' '})},
        {"Windows underline", 4, false, b({202, 'x', 203}), b({' ', 3, 4, 0, 'x', 3, 4, 1, ' '})},
        {"Windows bold", 4, false, b({204, 'x', 205}), b({' ', 3, 5, 0, 'x', 3, 5, 1, ' '})},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(wandle_zeile(f.ein, s.kontext(f.ziel, f.dos)), f.aus) << f.was;
}

TEST(Zeilenkonv, UmlautsAndBlankCodes)
{
    Saetze s;
    const QByteArray ein = b({132, 142, 225, 174, 175, 231});
    struct Fall {
        const char *was;
        int ziel;
        bool dos;
        QByteArray aus;
    };
    // The input is 132, 142, 225, 174, 175, 231. 142, 132 and 225 take positions 0, 3 and 6 of the
    // umlaut set: '[', '{', '~' from record 4 on the DOS printer and 'A', 'a', 's' from record 8
    // for a file. 174 and 175 become blanks everywhere, and 231 becomes a blank on both printers.
    const Fall faelle[] = {
        {"DOS printer: the record's codes", 4, true, QByteArray("{[~   ")},
        {"file: the codes of record 8", 8, true, QByteArray("aAs  ") + char(231)},
        {"screen: unchanged", 11, true, b({132, 142, 225, ' ', ' ', 231})},
        {"queue: unchanged", 12, true, b({132, 142, 225, ' ', ' ', 231})},
        {"Windows printer: ANSI", 4, false, b({0xe4, 0xc4, 0xdf, ' ', ' ', ' '})},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(wandle_zeile(ein, s.kontext(f.ziel, f.dos)), f.aus) << f.was;
}

TEST(Zeilenkonv, GraphicElementsPassRawOnWindowsAndPreview)
{
    Saetze s;
    // 255, picture 14 (also "wide on"), row 132 (also "ä"), then 254
    const QByteArray ein = QByteArray("a") + b({255, 14, 132, 254}) + b({14}) + "b";
    // On the Windows printer and the Windows-mode preview the element passes unchanged, but the 14
    // after it is still converted: to a font sequence on the printer, to a blank in the preview.
    EXPECT_EQ(wandle_zeile(ein, s.kontext(4, false)), QByteArray("a") + b({255, 14, 132, 254}) + b({' ', 3, 2, 0}) + "b");
    EXPECT_EQ(wandle_zeile(ein, s.kontext(13, false)), QByteArray("a") + b({255, 14, 132, 254, ' '}) + "b");
    // Preview in DOS print and the screen know no raw mode.
    EXPECT_EQ(wandle_zeile(ein, s.kontext(13, true)), QByteArray("a") + b({255, ' ', 132, 254, ' '}) + "b");
    EXPECT_EQ(wandle_zeile(ein, s.kontext(11, false)), QByteArray("a") + b({255, ' ', 132, 254, ' '}) + "b");
}

TEST(Zeilenkonv, WithoutConversionAndCutAt255)
{
    Saetze s;
    KonvKontext k = s.kontext(4, true);
    // ohne_umwandlung passes the bytes through, so neither the wide code nor the umlaut changes
    // and no blanks are added.
    k.ohne_umwandlung = true;
    EXPECT_EQ(wandle_zeile(b({14, 132}), k), b({14, 132}));
    const QByteArray lang(200, char(204)); // each bold code grows to three bytes
    // The expanded line would exceed 255 bytes and is cut to exactly that length.
    EXPECT_EQ(wandle_zeile(lang, s.kontext(4, true)).size(), 255);
}

TEST(Zeilenkonv, SetzeSchriftTakesTheDescription)
{
    Schriftbeschreibung d;
    d.name = "Arial";
    // 401 counts as bold and 400 does not, so the bold boundary lies between them.
    d.gewicht = 401;
    d.kursiv = 1;
    d.durchgestrichen = 1;
    const DruckerSchrift f = setze_schrift(d, 12, 600);
    EXPECT_EQ(f.name, "Arial");
    EXPECT_EQ(f.groesse, 12);
    EXPECT_TRUE(f.fett);
    EXPECT_TRUE(f.kursiv);
    EXPECT_FALSE(f.unterstrichen);
    EXPECT_TRUE(f.durchgestrichen);
    EXPECT_EQ(f.aufloesung, 600);
    d.gewicht = 400;
    EXPECT_FALSE(setze_schrift(d, 12, 600).fett);
}

TEST(Zeilenkonv, FontStackStaysBalancedAndBounded)
{
    RecordingUi rec;
    ScopedUi scoped(rec);
    SchriftStapel st;
    DruckerSchrift basis;
    basis.name = "Basis";
    DruckerSchrift f;
    EXPECT_FALSE(st.schrift_holen(f)); // empty

    ASSERT_TRUE(st.schrift_merken(basis));
    // nullopt pushes an entry for an undefined font; grundschrift() still returns the first font
    // pushed.
    ASSERT_TRUE(st.schrift_merken(std::nullopt)); // a font that is not defined
    ASSERT_EQ(st.grundschrift()->name, "Basis");
    f.name = "unverändert";
    EXPECT_FALSE(st.schrift_holen(f)); // the empty entry keeps the current font
    EXPECT_EQ(f.name, "unverändert");
    // Popping the remaining entry restores Basis and leaves the stack at depth 0.
    EXPECT_TRUE(st.schrift_holen(f));
    EXPECT_EQ(f.name, "Basis");
    EXPECT_EQ(st.tiefe(), 0);

    for (int i = 0; i < SchriftStapel::kMax; ++i)
        ASSERT_TRUE(st.schrift_merken(basis));
    // A push beyond kMax fails, keeps the depth at kMax and shows the PUSH error through the Ui.
    EXPECT_FALSE(st.schrift_merken(basis));
    EXPECT_EQ(st.tiefe(), SchriftStapel::kMax);
    EXPECT_TRUE(rec.events.contains("message|Hinweis|Fehler bei Schriftverwaltung PUSH"));
}

namespace {

// Records what a Windows line writer receives.
struct Protokoll : WindowsZeilenZiel {
    // Each override appends one event, so the test can compare the whole call order; zeichenbreite
    // always returns 7, which then appears as the width of a graphic element.
    QStringList ereignisse;
    bool messen = false;
    void schreibeText(const QByteArray &t) override { ereignisse << "text:" + QString::fromLatin1(t); }
    void zeilenende() override { ereignisse << "eol"; }
    void flush() override { ereignisse << "flush"; }
    void druckerschrift(int n, bool ein) override { ereignisse << QString("drucker:%1:%2").arg(n).arg(ein); }
    void formularschrift(int n, bool ein) override { ereignisse << QString("formular:%1:%2").arg(n).arg(ein); }
    void grundschriftMessen(bool ein) override { ereignisse << QString("grund:%1").arg(ein); }
    bool mitGrundschriftMessen() const override { return messen; }
    int zeichenbreite() override { return 7; }
    void zeichneGrafikelement(const QByteArray &z, int w) override
    {
        // Records the byte right after 255, which is the element number, together with the width
        // passed in.
        ereignisse << QString("grafik:%1:%2").arg(int(uchar(z[z.indexOf(char(255)) + 1]))).arg(w);
    }
};

} // namespace

TEST(Zeilenkonv, WindowsLineSplitsAtFontSequences)
{
    Protokoll p;
    // The second argument true ends the line with eol; with false, as below, no eol follows.
    schreibe_windowszeile("plain", true, p);
    EXPECT_EQ(p.ereignisse, QStringList({"text:plain", "eol"}));

    p.ereignisse.clear();
    // Every font sequence flushes the pending text before it switches: 3,2,0 turns printer font 2
    // on and 3,2,1 turns it off, 1,4,0 turns form font 4 on, and 3,9,0 yields only the flush with
    // no font event.
    schreibe_windowszeile(QByteArray(" ") + b({3, 2, 0}) + "Total" + b({3, 2, 1}) + " " + b({1, 4, 0}) + "F"
                              + b({3, 9, 0}) + "x",
                          false, p);
    EXPECT_EQ(p.ereignisse, QStringList({"text: ", "flush", "drucker:2:1", "text:Total", "flush", "drucker:2:0",
                                         "text: ", "flush", "formular:4:1", "text:F", "flush", "text:x", "flush"}));
}

TEST(Zeilenkonv, GraphicLineWritesTextThenElementThenRest)
{
    Protokoll p;
    p.messen = true;
    // Text before the element is flushed first. Because messen is true, the base font is measured
    // on and off before element 5 is drawn at width 7, and then the rest and eol follow.
    schreibe_grafikzeile(QByteArray("vor") + b({255, 5, 2, 254}) + "nach", true, p);
    EXPECT_EQ(p.ereignisse, QStringList({"text:vor", "flush", "grund:1", "grund:0", "grafik:5:7", "text:nach", "eol"}));
}
