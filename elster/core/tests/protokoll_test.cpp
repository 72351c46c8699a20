/*
 * Tests the log builder, whose lines collect in the global protokoll_liste, with fetch lines going
 * to abholprotokoll instead. ProtokollTest resets every global the log code reads: the lists,
 * ASCII mode, the fetch period and restriction, the connection flag, the settings and the
 * supplier. It also installs a RecordingUi, so dialogs become recorded events that can be given
 * preset answers. The tests cover the 30-column label layout with wrapping at 50, the 80-column
 * wrapped text, headers, cutting, the supplier block, failure blocks and output through a
 * callback.
 */
#include "elster/core/protokoll.h"

#include "elster/core/einstellungen.h"
#include "elster/core/lieferant.h"
#include "foundation/ui.h"
#include "platform/text/codepage.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace elster;

namespace {

class ProtokollTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        protokoll_liste.clear();
        abholprotokoll.clear();
        protokoll_ascii = false;
        abholzeitraum_von.clear();
        abholzeitraum_bis.clear();
        abholeinschraenkung.clear();
        verbindung_benutzt = false;
        einstellungen = Einstellungen{};
        datenlieferant = Datenlieferant{};
    }
    foundation::RecordingUi rec;
    foundation::ScopedUi scoped{rec};
};

// Builds the label column the way the code under test should: padded to 30 characters. It is used
// only with short labels.
QString label30(const char *l) { return QString::fromLatin1(l).leftJustified(30, u' '); }

// A value that is empty or only blanks adds no line at all.
TEST_F(ProtokollTest, BlankValueAddsNothingNotEvenTheLabel)
{
    protokoll_feld("Eingangsdatum", "   ");
    protokoll_feld("Eingangsdatum", "");
    EXPECT_TRUE(protokoll_liste.isEmpty());
}

// A label longer than 30 characters is cut to 30, and the value follows with no separator.
TEST_F(ProtokollTest, LabelColumnIsThirtyCharactersPaddedOrCut)
{
    protokoll_feld("Eingangsdatum", "15.01.2013");
    protokoll_feld("Eine sehr lange Bezeichnung über dreißig Zeichen", "x");
    ASSERT_EQ(protokoll_liste.size(), 2);
    EXPECT_EQ(protokoll_liste[0], "Eingangsdatum                 15.01.2013");
    EXPECT_EQ(protokoll_liste[1], QStringLiteral("Eine sehr lange Bezeichnung üb") + "x");
}

// A value of up to 50 characters fits on the label line. Longer values continue on lines indented
// by 30 blanks, and leading blanks of a value are kept.
TEST_F(ProtokollTest, ValuesAreWrappedAtFiftyCharacters)
{
    const QString fuenfzig(50, u'a');
    const QString einundfuenfzig(51, u'b');
    // 60 characters, the only break character in 30..50 a blank at 42.
    const QString sechzig = QString(41, u'c') + u' ' + QString(18, u'd');
    const QString fuehrend = QStringLiteral("  wert");

    protokoll_feld("A", fuenfzig);
    ASSERT_EQ(protokoll_liste.size(), 1);
    EXPECT_EQ(protokoll_liste[0], label30("A") + fuenfzig);

    protokoll_liste.clear();
    // With no break character, 51 characters split into 50 on the first line and 1 on the second.
    protokoll_feld("B", einundfuenfzig);
    ASSERT_EQ(protokoll_liste.size(), 2);
    EXPECT_EQ(protokoll_liste[0], label30("B") + QString(50, u'b'));
    EXPECT_EQ(protokoll_liste[1], QString(30, u' ') + "b");

    protokoll_liste.clear();
    // The break goes after the blank at position 42, and the blank stays at the end of the first
    // line.
    protokoll_feld("C", sechzig);
    ASSERT_EQ(protokoll_liste.size(), 2);
    EXPECT_EQ(protokoll_liste[0], label30("C") + QString(41, u'c') + u' ');
    EXPECT_EQ(protokoll_liste[1], QString(30, u' ') + QString(18, u'd'));

    protokoll_liste.clear();
    protokoll_feld("D", fuehrend);
    ASSERT_EQ(protokoll_liste.size(), 1);
    EXPECT_EQ(protokoll_liste[0], label30("D") + "  wert");
}

TEST_F(ProtokollTest, BreakCharactersBelowPositionThirtyAreNotUsed)
{
    // A comma at 20 and none in 30..50: cut at 50.
    const QString wert = QString(19, u'x') + u',' + QString(40, u'y');
    protokoll_feld("E", wert);
    ASSERT_EQ(protokoll_liste.size(), 2);
    // The line is 30 label characters plus 50 value characters.
    EXPECT_EQ(protokoll_liste[0].size(), 80);
    EXPECT_EQ(protokoll_liste[1], QString(30, u' ') + QString(10, u'y'));
}

// In ASCII mode each line is converted to the DOS code page and cut to 255 characters. Outside it,
// lines are stored unchanged.
TEST_F(ProtokollTest, AsciiModeConvertsToTheDosCodePageAndCuts)
{
    protokoll_zeile(QStringLiteral("Übertragung"));
    EXPECT_EQ(protokoll_liste[0], QStringLiteral("Übertragung"));

    protokoll_ascii = true;
    protokoll_zeile(QStringLiteral("Übertragung"));
    protokoll_zeile(QString(300, u'x'));
    // The DOS byte of 'Ü' is 0x9A.
    EXPECT_EQ(platform::text::encode(platform::text::CodePage::Cp850, protokoll_liste[1]).at(0), '\x9A');
    EXPECT_EQ(protokoll_liste[2].size(), 255);
    protokoll_ascii = false;
}

// Text of up to 80 characters stays as one line with no CR. Longer text splits after the last
// blank within 80 characters, and every piece gets a trailing CR.
TEST_F(ProtokollTest, WrappedTextAtEightyCharacters)
{
    const QString achtzig(80, u'a');
    protokoll_zeile_umbrochen(achtzig);
    ASSERT_EQ(protokoll_liste.size(), 1);
    EXPECT_EQ(protokoll_liste[0], achtzig);

    protokoll_liste.clear();
    const QString text = QString(79, u'a') + u' ' + u'b';
    protokoll_zeile_umbrochen(text);
    ASSERT_EQ(protokoll_liste.size(), 2);
    EXPECT_EQ(protokoll_liste[0], QString(79, u'a') + u' ' + QChar(13));
    EXPECT_EQ(protokoll_liste[1], QStringLiteral("b") + QChar(13));

    protokoll_liste.clear();
    // 170 characters with no blank split into 80, 80 and 10, each with a CR, so the first line is
    // 81 long.
    protokoll_zeile_umbrochen(QString(170, u'z'));
    ASSERT_EQ(protokoll_liste.size(), 3);
    EXPECT_EQ(protokoll_liste[0].size(), 81);
    EXPECT_EQ(protokoll_liste[2], QString(10, u'z') + QChar(13));
}

// The header replaces earlier lines. The title is padded to 50 characters and followed by the
// date, then underlined with dashes of the title's length, and a 60-dash rule closes the block.
TEST_F(ProtokollTest, HeaderLinesAndWidths)
{
    protokoll_zeile("alt");
    const QString titel(28, u'T');
    protokoll_kopf(titel, "Mandant        : 001");
    const QString heute = QDate::currentDate().toString("dd.MM.yyyy");
    const QStringList erwartet = {
        titel + QString(22, u' ') + heute,
        QString(28, u'-'),
        QString(),
        "Mandant        : 001",
        QString(),
        QStringLiteral("Sende - Version: ") + produkt_version,
        QStringLiteral("Signatur       : unsignierte Übertragung"),
        QString(60, u'-'),
    };
    EXPECT_EQ(protokoll_liste, erwartet);
    EXPECT_EQ(QString::fromLatin1(produkt_version).size(), 8);

    einstellungen.SignaturAuth = true;
    abholzeitraum_von = "20130115";
    abholzeitraum_bis = "201301311230";
    abholeinschraenkung = "neue";
    const QString langer(55, u'L');
    // A 55-character title is not cut, so the date follows it directly. The third argument takes
    // the blank line after the client line, and the fetch-period lines from the globals follow the
    // signature line.
    protokoll_kopf(langer, "Mandant        : 002", "Zeitraum       : Januar 2013");
    ASSERT_EQ(protokoll_liste.size(), 11);
    EXPECT_EQ(protokoll_liste[0], langer + heute);
    EXPECT_EQ(protokoll_liste[4], "Zeitraum       : Januar 2013");
    EXPECT_EQ(protokoll_liste[6], QStringLiteral("Signatur       : signierte Übertragung"));
    EXPECT_EQ(protokoll_liste[7], "Zeitraum von   : 15.01.2013");
    EXPECT_EQ(protokoll_liste[8], "Zeitraum bis   : 31.01.2013  12:30 Uhr");
    EXPECT_EQ(protokoll_liste[9], QStringLiteral("Einschränkung  : neue"));
    EXPECT_EQ(protokoll_liste[10], QString(60, u'-'));
}

// 8 digits give the date only. 12 digits add two blanks and "hh:mm Uhr".
TEST_F(ProtokollTest, DateAndTimeText)
{
    EXPECT_EQ(datum_uhrzeit_text("20130115"), "15.01.2013");
    EXPECT_EQ(datum_uhrzeit_text("201301151230"), "15.01.2013  12:30 Uhr");
}

TEST_F(ProtokollTest, CuttingKeepsTheHeader)
{
    for (int i = 0; i < 20; ++i)
        protokoll_zeile(QString::number(i));
    protokoll_kuerzen(7);
    EXPECT_EQ(protokoll_liste.size(), 8);
    EXPECT_EQ(protokoll_liste.last(), "7");
    protokoll_kuerzen(7);
    EXPECT_EQ(protokoll_liste.size(), 8);
    protokoll_kuerzen(10);
    EXPECT_EQ(protokoll_liste.size(), 8);
}

// Prints a title, a 15-column label plus ": " for each non-blank field, and an 80-dash rule. The
// blank telefon gets no line.
TEST_F(ProtokollTest, SupplierBlockSkipsBlankFields)
{
    datenlieferant.name = "Muster & Söhne";
    datenlieferant.ort = "Köln";
    datenlieferant.telefon = "   ";
    protokoll_lieferant();
    const QStringList erwartet = {
        "Lieferantendaten",
        QStringLiteral("Name           : Muster & Söhne"),
        QStringLiteral("Ort            : Köln"),
        QString(80, u'-'),
    };
    EXPECT_EQ(protokoll_liste, erwartet);
}

TEST_F(ProtokollTest, SupplierValuesKeepTheirUmlauts)
{
    // The supplier file is read as ANSI text; every umlaut must come through,
    // also those whose ANSI byte is a different character in the DOS table.
    datenlieferant.strasse = QStringLiteral("Mühlenweg 3");
    datenlieferant.name = QStringLiteral("Schäfer á");
    protokoll_lieferant();
    // Name comes before Strasse even though it was set second, so the block keeps a fixed field
    // order.
    EXPECT_EQ(protokoll_liste[1], QStringLiteral("Name           : Schäfer á"));
    EXPECT_EQ(protokoll_liste[2], QStringLiteral("Strasse        : Mühlenweg 3"));
}

// Each block is a 70 '=' rule, the message if it is not empty, the fixed failure sentence and
// another rule. Nothing is shown to the user.
TEST_F(ProtokollTest, FailureBlocks)
{
    meldung_uebertragung_gescheitert("Leere Antwort vom Server der Finanzverwaltung!");
    meldung_uebertragung_gescheitert("");
    const QStringList erwartet = {
        QString(70, u'='), "Leere Antwort vom Server der Finanzverwaltung!",
        QStringLiteral("Die Datenübertragung ist gescheitert."), QString(70, u'='),
        QString(70, u'='), QStringLiteral("Die Datenübertragung ist gescheitert."), QString(70, u'='),
    };
    EXPECT_EQ(protokoll_liste, erwartet);
    EXPECT_TRUE(rec.events.isEmpty());
}

// The disconnect question is asked only while BeiEndeWarnen and verbindung_benutzt are both set,
// and it returns the user's answer.
TEST_F(ProtokollTest, UnsuccessfulTransferSwitchesTheHangUpQuestionOff)
{
    einstellungen.BeiEndeWarnen = true;
    verbindung_benutzt = true;
    rec.answers = {true};
    EXPECT_TRUE(frage_verbindung_trennen());
    ASSERT_EQ(rec.events.size(), 1);
    EXPECT_TRUE(rec.events[0].startsWith("question|"));

    rec.events.clear();
    // Writes an 80 '=' block and shows one message. It also clears BeiEndeWarnen, so a later
    // disconnect question returns false without a dialog.
    meldung_fehler_uebertragung();
    EXPECT_EQ(protokoll_liste, (QStringList{QString(80, u'='), QStringLiteral("Übertragung der Daten erfolglos beendet"),
                                            QString(80, u'=')}));
    ASSERT_EQ(rec.events.size(), 1);
    EXPECT_TRUE(rec.events[0].endsWith(QStringLiteral("Fehler bei der Datenübertragung. Beachten Sie das Protokoll.")));
    EXPECT_FALSE(einstellungen.BeiEndeWarnen);

    rec.events.clear();
    EXPECT_FALSE(frage_verbindung_trennen());
    EXPECT_TRUE(rec.events.isEmpty());
}

// Each line goes to the callback cut to 255 characters, and the list is emptied afterwards.
TEST_F(ProtokollTest, OutputWritesEveryLineCutAndEmptiesTheList)
{
    protokoll_zeile("eins");
    protokoll_zeile(QString(300, u'x'));
    QStringList gedruckt;
    protokoll_ausgeben([&](const QString &z) { gedruckt << z; });
    ASSERT_EQ(gedruckt.size(), 2);
    EXPECT_EQ(gedruckt[0], "eins");
    EXPECT_EQ(gedruckt[1].size(), 255);
    EXPECT_TRUE(protokoll_liste.isEmpty());
}

// The message is both stored as a log line and shown once through the UI.
TEST_F(ProtokollTest, MessageLineIsStoredAndShown)
{
    protokoll_meldung("Zertifikat fehlt");
    EXPECT_EQ(protokoll_liste, QStringList{"Zertifikat fehlt"});
    ASSERT_EQ(rec.events.size(), 1);
    EXPECT_TRUE(rec.events[0].endsWith("|Zertifikat fehlt"));
}

// The fetch helpers use the same 30-column layout but write only to abholprotokoll.
TEST_F(ProtokollTest, FetchListGetsItsOwnLines)
{
    abholprotokoll_zeile("Kopf");
    abholprotokoll_feld("Name", "Meier");
    EXPECT_TRUE(protokoll_liste.isEmpty());
    EXPECT_EQ(abholprotokoll, (QStringList{"Kopf", label30("Name") + "Meier"}));
}

// Zero or negative counts give an empty text. true draws '=' and false draws '-'.
TEST(Textroutinen, BlanksAndLines)
{
    EXPECT_EQ(leerzeichen(3), "   ");
    EXPECT_EQ(leerzeichen(0), "");
    EXPECT_EQ(leerzeichen(-2), "");
    EXPECT_EQ(strichlinie(4, true), "====");
    EXPECT_EQ(strichlinie(2, false), "--");
    EXPECT_EQ(strichlinie(-1, true), "");
}

} // namespace
