/*
 * Tests the supplier-data reader, the period names, the employee-name lookup and several small
 * text helpers. LieferantTest gives each test an empty temporary folder and resets the global
 * datenlieferant. Its helper writes INI or list files as raw bytes, with umlauts as single ANSI
 * bytes. Tests then call lies_datenlieferant, lies_periodennamen or lies_mitarbeitername with that
 * folder and check both the returned value and the globals those functions fill. The remaining
 * tests cover XML text cleaning, amount formatting, right alignment, crypto error texts and the
 * progress step sent through a recording UI.
 */
#include "elster/core/lieferant.h"

#include "foundation/ui.h"
#include "platform/fs/fileio.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace elster;

namespace {

class LieferantTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ordner = tmp.path() + "/";
        datenlieferant = Datenlieferant{};
    }
    void datei(const QString &name, const QByteArray &inhalt)
    {
        ASSERT_FALSE(platform::fs::saveWhole(ordner + name, inhalt));
    }
    QTemporaryDir tmp;
    QString ordner;
};

// The five XML special characters become entities, and umlauts become two letters, with ß becoming
// "sz". Other non-ASCII characters, the slash, parentheses and € are dropped, and the result is
// trimmed; for example "Café" turns into "Caf".
TEST(BereinigeXmlText, EntitiesUmlautsAndDroppedCharacters)
{
    const struct {
        const char16_t *ein;
        const char16_t *aus;
    } faelle[] = {
        {u"Muster & Söhne;Köln;", u"Muster &amp; Soehne;Koeln;"},
        {u"a<b>c", u"a&lt;b&gt;c"},
        {u"O'Neil \"Bau\"", u"O&apos;Neil &quot;Bau&quot;"},
        {u"ÄÖÜäöüß", u"AeOeUeaeoeuesz"},
        {u"Café", u"Caf"},
        {u"Haupt/straße 5", u"Hauptstrasze 5"},
        {u"info@firma-x.de", u"info@firma-x.de"},
        {u"  (blank) ", u"blank"},
        {u"€ 100", u"100"},
        {u"&amp;", u"&amp;amp;"}, // escaped once: an existing entity is text
    };
    for (const auto &f : faelle)
        EXPECT_EQ(bereinige_xml_text(QString::fromUtf16(f.ein)), QString::fromUtf16(f.aus))
            << QString::fromUtf16(f.ein).toStdString();
}

// The keys may appear in any order and the section name in any case. The record keeps the umlauts,
// while the returned text is cleaned, and empty fields add nothing, not even a semicolon.
TEST_F(LieferantTest, SupplierTextInTableOrderWithFinalSemicolon)
{
    datei("ELSTERLINK.INI", "[NutzdatenHeader]\r\nLieferantOrt=K\xF6ln\r\nLieferantName=Muster & S\xF6hne\r\n");
    EXPECT_EQ(lies_datenlieferant(tmp.path()), "Muster &amp; Soehne;Koeln;");
    EXPECT_EQ(datenlieferant.name, QStringLiteral("Muster & Söhne"));
    EXPECT_EQ(datenlieferant.ort, QStringLiteral("Köln"));
    EXPECT_TRUE(datenlieferant.telefon.isEmpty());
}

// The name is cut to 40, the contact to 25, the e-mail to 150 and the postcode to 10 characters.
// The whole text is then cut to 255, and file and section names in lower case are still found.
TEST_F(LieferantTest, ValuesAreCutToTheirWidthAndTheTextTo255)
{
    QByteArray ini = "[nutzdatenheader]\r\n";
    ini += "LieferantName=" + QByteArray(60, 'N') + "\r\n";
    ini += "LieferantAp=" + QByteArray(30, 'A') + "\r\n";
    ini += "LieferantTelefon=" + QByteArray(30, 'T') + "\r\n";
    ini += "LieferantEMail=" + QByteArray(200, 'E') + "\r\n";
    ini += "LieferantOrt=Ort\r\nLieferantPLZ=12345678901234\r\nLieferantStrasse=S\r\nLieferantLand=DE\r\n";
    datei("elsterlink.ini", ini);
    const QString text = lies_datenlieferant(ordner);
    EXPECT_EQ(datenlieferant.name.size(), 40);
    EXPECT_EQ(datenlieferant.ansprechpartner.size(), 25);
    EXPECT_EQ(datenlieferant.email.size(), 150);
    EXPECT_EQ(datenlieferant.plz, "1234567890");
    // 41 + 26 + 26 + 151 + 4 = 248: the postcode is cut in the middle and
    // the values behind it are gone.
    EXPECT_EQ(text.size(), 255);
    EXPECT_TRUE(text.endsWith(QString(150, u'E') + ";Ort;1234567"));
}

// A missing file clears the record, so the old name is gone, and returns an empty text.
TEST_F(LieferantTest, MissingFileGivesEmptyRecordAndText)
{
    datenlieferant.name = "alt";
    EXPECT_TRUE(lies_datenlieferant(ordner).isEmpty());
    EXPECT_TRUE(datenlieferant.name.isEmpty());
}

// The defaults are the month names padded to 10 characters. Each periodNN key, matched without
// regard to case, overrides one slot and is cut to 10 characters but not padded.
TEST_F(LieferantTest, PeriodNames)
{
    lies_periodennamen(ordner);
    EXPECT_EQ(periodennamen[2], QStringLiteral("März      "));
    EXPECT_EQ(periodennamen[11], "Dezember  ");

    datei("elsterlink.ini", "[ledgazeitraum]\r\nperiode03=Q1 2013\r\nPERIODE04=Ein sehr langer Name\r\n");
    lies_periodennamen(ordner);
    EXPECT_EQ(periodennamen[0], "Januar    ");
    EXPECT_EQ(periodennamen[2], "Q1 2013");
    EXPECT_EQ(periodennamen[3], "Ein sehr l");
    EXPECT_EQ(periodennamen[4], "Mai       ");

    // Without the section, and with a blank folder: the month names again.
    datei("elsterlink.ini", "[NutzdatenHeader]\r\nLieferantName=X\r\n");
    // The names are reset before every read, so a file without the section, or a blank folder,
    // brings back all month names.
    lies_periodennamen(ordner);
    EXPECT_EQ(periodennamen[2], QStringLiteral("März      "));
    periodennamen[0] = "x";
    lies_periodennamen("  ");
    EXPECT_EQ(periodennamen[0], "Januar    ");
}

// The list file has the number in a 12-column field followed by a 40-column name field. The query
// "12" picks the line numbered 123, and the result is the query, one blank and the name field,
// which leaves out "Rest".
TEST_F(LieferantTest, EmployeeNameFromTheList)
{
    const QByteArray zeile1 = "123         M\xFCller, Hans" + QByteArray(28, ' ') + "Rest\r\n";
    const QByteArray zeile2 = "45          Schmidt, Eva\r\n";
    datei("ID_ELSTER2.TXT", zeile1 + zeile2);
    EXPECT_EQ(lies_mitarbeitername("12", ordner), QStringLiteral("12 Müller, Hans") + QString(28, u' '));
    EXPECT_EQ(lies_mitarbeitername("45", ordner), "45 Schmidt, Eva");
    EXPECT_EQ(lies_mitarbeitername("9", ordner), "9 unbekannter Mitarbeiter");
    // An unknown number or a missing file gives the query text followed by " unbekannter
    // Mitarbeiter".
    EXPECT_EQ(lies_mitarbeitername(" ", ordner), "  unbekannter Mitarbeiter");
    EXPECT_EQ(lies_mitarbeitername("45", ordner + "fehlt/"), "45 unbekannter Mitarbeiter");
}

// Amounts are truncated, not rounded, to two decimals: "12.345" becomes "12.34". Blank input is
// returned unchanged.
TEST(Kleinroutinen, AmountsWithTwoDecimals)
{
    const struct {
        const char *ein, *aus;
    } faelle[] = {{"12", "12.00"}, {"12.5", "12.50"}, {"12.345", "12.34"}, {"", ""},
                  {"  ", "  "},    {"7", "7.00"},     {"-3.", "-3.00"}};
    for (const auto &f : faelle)
        EXPECT_EQ(betrag_text(QString::fromLatin1(f.ein)), QString::fromLatin1(f.aus)) << f.ein;
}

// The text is trimmed and then padded on the left to the width. Text longer than the width is
// returned unchanged.
TEST(Kleinroutinen, RightAligned)
{
    EXPECT_EQ(rechtsbuendig(" 12 ", 5), "   12");
    EXPECT_EQ(rechtsbuendig("123456", 3), "123456");
}

// A known code gives its number followed by a name, while an unknown code gives the number alone.
// 7955 has a text but no name.
TEST(Kleinroutinen, CryptoErrorTexts)
{
    EXPECT_EQ(sb_fehlertext(8199), "Nicht zuordenbar");
    EXPECT_EQ(sb_fehlername(8199), "8199 NO_RECIPIENTS");
    EXPECT_EQ(sb_fehlertext(7955), "Fehler beim Lesen Signatur. (eventuell falsches/fehlendes Passwort)");
    EXPECT_EQ(sb_fehlername(8193), "8193 NO_ENCRYPTED_DATA");
    EXPECT_EQ(sb_fehlername(8202), QStringLiteral("8202 falsche Schlüssellänge"));
    EXPECT_EQ(sb_fehlername(8214), "8214 VERIFICATION_FAILED");
    EXPECT_EQ(sb_fehlername(8215), "8215");
    EXPECT_EQ(sb_fehlername(7955), "7955");
    EXPECT_TRUE(sb_fehlertext(8200).contains("algorithmElMessageEncryptor"));
}

// Reports step/total as a percentage, then advances the step: steps 1 and 2 of 4 send 25 and 50,
// leaving the step at 3.
TEST(Kleinroutinen, ProgressStep)
{
    foundation::RecordingUi rec;
    foundation::ScopedUi s(rec);
    int schritt = 1;
    fortschritt(schritt, 4);
    fortschritt(schritt, 4);
    EXPECT_EQ(schritt, 3);
    EXPECT_EQ(rec.events, (QStringList{"percent|25", "percent|50"}));
}

} // namespace
