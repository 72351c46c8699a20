/*
 * Exercises the checks run on an input data file: the tax-year version table, the data-file
 * version check, setting the header version, normalising supplier texts, and refusing damaged or
 * hostile XML. It also reads a sample installation through the core. Fixture tests work on copies
 * in a temporary folder and read the messages collected by a RecordingUi. Most refusals are also
 * checked to leave the file's bytes as they were.
 */
#include "elster/core/eingabe.h"

#include "elster/core/einstellungen.h"
#include "elster/core/lieferant.h"
#include "elster/core/status.h"

#include "foundation/ui.h"
#include "platform/fs/fileio.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace elster;

namespace {

class EingabeTest : public ::testing::Test {
protected:
    // Every helper writes into tmp, so an invalid folder stops the test at once.
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }

    // A copy of a fixture in the temporary folder.
    QString kopie(const char *fixture, const QString &name = {})
    {
        // The copy keeps the fixture's name unless one is given, so beschaedigt.xml can be tested
        // under the name LSTA01.xml.
        const QString ziel = tmp.path() + "/" + (name.isEmpty() ? QString::fromLatin1(fixture) : name);
        // QFile::copy does not overwrite an existing file, so an earlier copy is removed first.
        QFile::remove(ziel);
        EXPECT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/") + fixture, ziel));
        // Owner read and write, so the code under test can rewrite the copy whatever the fixture's
        // permissions.
        QFile(ziel).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return ziel;
    }
    // Writes raw bytes, so malformed, binary and empty content can be tested. Messages quote the
    // default name USTVA01.xml as ustva01.xml.
    QString neu(const QByteArray &inhalt, const QString &name = QStringLiteral("USTVA01.xml"))
    {
        const QString ziel = tmp.path() + "/" + name;
        // saveWhole and readWhole are expected to return false, which these tests take as success.
        EXPECT_FALSE(platform::fs::saveWhole(ziel, inhalt));
        return ziel;
    }
    static QByteArray lies(const QString &pfad)
    {
        QByteArray b;
        EXPECT_FALSE(platform::fs::readWhole(pfad, b));
        return b;
    }
    // Each event is a set of fields separated by '|'. section(u'|', 2) keeps everything from the
    // third field on, which is the message text.
    QStringList meldungen() const
    {
        QStringList m;
        for (const QString &e : rec.events)
            m << e.section(u'|', 2);
        return m;
    }

    QTemporaryDir tmp;
    foundation::RecordingUi rec;
    foundation::ScopedUi scoped{rec};
};

// The version is the year followed by "01" for 2005 to 2013, e.g. 2013 → "201301", and empty
// outside that range. Kinds 1, 2 and 7 have a name stem and a program name, 3, 8 and 9 only a
// stem, and 4 neither.
TEST(Steuerjahr, TableOfVersionsAndNames)
{
    for (int jahr = 2005; jahr <= 2013; ++jahr)
        EXPECT_EQ(anmeldungssteuern_version(jahr), QString::number(jahr) + "01");
    EXPECT_TRUE(anmeldungssteuern_version(2004).isEmpty());
    EXPECT_TRUE(anmeldungssteuern_version(2014).isEmpty());

    const struct {
        int art;
        const char *stamm, *programm;
    } faelle[] = {{1, "LSTA", "Lohnbuchhaltungsprogramm"}, {2, "USTVA", "Finanzbuchhaltungsprogramm"},
                  {7, "DFV", "Finanzbuchhaltungsprogramm"}, {3, "LSTB", ""}, {8, "elo2an", ""},
                  {9, "elo2ab", ""}, {4, "", ""}};
    for (const auto &f : faelle) {
        EXPECT_EQ(eingabe_namensstamm(f.art), QString::fromLatin1(f.stamm));
        EXPECT_EQ(eingabe_programmname(f.art), QString::fromLatin1(f.programm));
    }
}

// A supported year returns its version without a message. 2014 returns empty and gives exactly one
// message naming the kind and the year.
TEST(Steuerjahr, UnknownYearIsReportedPerKind)
{
    foundation::RecordingUi rec;
    foundation::ScopedUi s(rec);
    EXPECT_EQ(pruefe_steuerjahr(1, "2013"), "201301");
    EXPECT_TRUE(rec.events.isEmpty());
    const struct {
        int art;
        const char16_t *text;
    } faelle[] = {
        {1, u"Lohnsteueranmeldung für Jahr 2014 nicht integriert!"},
        {2, u"Umsatzsteuervoranmeldung für Jahr 2014 nicht integriert!"},
        {7, u"Umsatzsteuer Sondervorauszahlung für Jahr 2014 nicht integriert!"},
    };
    for (const auto &f : faelle) {
        rec.events.clear();
        EXPECT_TRUE(pruefe_steuerjahr(f.art, "2014").isEmpty());
        ASSERT_EQ(rec.events.size(), 1);
        EXPECT_TRUE(rec.events[0].endsWith(QString::fromUtf16(f.text))) << rec.events[0].toStdString();
    }
}

// The file holds 201301, so asking for 201201 fails. The single message quotes the lowercased file
// name, both versions and the program name, and the file bytes stay the same.
TEST_F(EingabeTest, VersionCheckAcceptsTheExpectedVersionAndNeverWrites)
{
    const QString datei = kopie("LSTA01.xml");
    const QByteArray vorher = lies(datei);
    EXPECT_TRUE(pruefe_datendatei_version("201301", datei, "Lohnbuchhaltungsprogramm"));
    EXPECT_TRUE(rec.events.isEmpty());
    // Found whatever the case of the name.
    EXPECT_TRUE(pruefe_datendatei_version("201301", tmp.path() + "/lsta01.XML", "Lohnbuchhaltungsprogramm"));

    EXPECT_FALSE(pruefe_datendatei_version("201201", datei, "Lohnbuchhaltungsprogramm"));
    EXPECT_EQ(meldungen(), QStringList{QStringLiteral(
                               "Datendatei lsta01.xml passt nicht zur aktuellen ELSTER-Version.\n"
                               "Erwartet Anmeldungssteuern Version : 201201   gefunden : 201301\n"
                               "Erzeugen Sie die Datendatei mit dem aktuellen Lohnbuchhaltungsprogramm neu.")});
    EXPECT_EQ(lies(datei), vorher);
}

TEST_F(EingabeTest, VersionCheckEdgeCases)
{
    const struct {
        const char *inhalt;
        bool ok;
        const char *gefunden;
    } faelle[] = {
        // the first element decides, names below the root in any case
        {"<DatenTeil><NUTZDATENBLOCK><nutzdaten><anmeldungsSteuern version=\"201301\"/></nutzdaten></NUTZDATENBLOCK>"
         "<Nutzdatenblock><Nutzdaten><Anmeldungssteuern version=\"201201\"/></Nutzdaten></Nutzdatenblock></DatenTeil>",
         true, ""},
        {"<DatenTeil><Nutzdatenblock><Nutzdaten><Anmeldungssteuern/></Nutzdaten></Nutzdatenblock></DatenTeil>", false,
         ""},
        {"<DatenTeil><Nutzdatenblock><Nutzdaten><Anmeldungssteuern version=\"201301 \"/></Nutzdaten></Nutzdatenblock>"
         "</DatenTeil>",
         false, "201301 "},
        {"<DatenTeil><Nutzdatenblock><Nutzdaten/></Nutzdatenblock></DatenTeil>", false, ""},
        // only below Nutzdatenblock/Nutzdaten
        {"<DatenTeil><Anmeldungssteuern version=\"201301\"/></DatenTeil>", false, ""},
    };
    // Each row gets a fresh file and an empty message list. A refusal quotes the found value
    // verbatim, so "201301 " keeps its trailing space, and a missing attribute or element gives an
    // empty value.
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.inhalt);
        rec.events.clear();
        const QString datei = neu(f.inhalt);
        EXPECT_EQ(pruefe_datendatei_version("201301", datei, "Finanzbuchhaltungsprogramm"), f.ok);
        if (f.ok) {
            EXPECT_TRUE(rec.events.isEmpty());
        } else {
            ASSERT_EQ(rec.events.size(), 1);
            EXPECT_TRUE(meldungen()[0].contains(QStringLiteral("gefunden : ") + f.gefunden + "\n"));
            EXPECT_TRUE(meldungen()[0].startsWith("Datendatei ustva01.xml passt nicht"));
        }
    }
}

// All three calls refuse a missing file without any message, and none of them creates it.
TEST_F(EingabeTest, MissingFileIsRefusedWithoutMessage)
{
    const QString datei = tmp.path() + "/LSTA02.xml";
    EXPECT_FALSE(pruefe_datendatei_version("201301", datei, "Lohnbuchhaltungsprogramm"));
    EXPECT_FALSE(pruefe_nutzdatenheader("10", datei));
    EXPECT_FALSE(lies_datendatei(datei));
    EXPECT_TRUE(rec.events.isEmpty());
    EXPECT_FALSE(QFile::exists(datei));
}

// A file that does not parse: the version check reports a read error and then the mismatch with an
// empty found value. The header check reports the read error and then its own message, and
// lies_datendatei only the read error.
TEST_F(EingabeTest, DamagedFileIsRefusedWithAMessageAndLeftUnchanged)
{
    const QString datei = kopie("beschaedigt.xml", "LSTA01.xml");
    const QByteArray vorher = lies(datei);

    EXPECT_FALSE(pruefe_datendatei_version("201301", datei, "Lohnbuchhaltungsprogramm"));
    QStringList m = meldungen();
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("Fehler beim lesen ") + datei + "\n"));
    // Longer than the bare text plus path, so the read error carries a detail after the path.
    EXPECT_GT(m[0].size(), QString("Fehler beim lesen \n").size() + datei.size());
    EXPECT_TRUE(m[1].contains("gefunden : \n"));

    rec.events.clear();
    EXPECT_FALSE(pruefe_nutzdatenheader("10", datei));
    m = meldungen();
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m[0].startsWith("Fehler beim lesen "));
    EXPECT_EQ(m[1], "Nutzdatenheader der Datendatei lsta01.xml\nkonnte nicht auf die aktuellen ELSTER-Version10 "
                    "gesetzt werden.");

    rec.events.clear();
    EXPECT_FALSE(lies_datendatei(datei));
    ASSERT_EQ(rec.events.size(), 1);
    EXPECT_TRUE(meldungen()[0].startsWith("Fehler beim lesen "));

    EXPECT_EQ(lies(datei), vorher);
}

// The root name is compared with its case, so datenteil is refused where Datenteil is expected.
// Names below the root match in any case, as VersionCheckEdgeCases shows.
TEST_F(EingabeTest, WrongRootIsRefused)
{
    const QString datei = kopie("falsche_wurzel.xml");
    const QByteArray vorher = lies(datei);
    const QString wurzel = QStringLiteral("Tag Datenteil erwartet, aber datenteil gefunden.\nÜbergabe wird abgebrochen.");

    EXPECT_FALSE(pruefe_datendatei_version("201301", datei, "Lohnbuchhaltungsprogramm"));
    ASSERT_EQ(meldungen().size(), 2);
    EXPECT_EQ(meldungen()[0], wurzel);

    rec.events.clear();
    EXPECT_FALSE(lies_datendatei(datei));
    EXPECT_EQ(meldungen(), QStringList{wurzel});
    EXPECT_EQ(lies(datei), vorher);

    // The header check writes the document back unchanged (same content).
    rec.events.clear();
    EXPECT_FALSE(pruefe_nutzdatenheader("10", datei));
    ASSERT_EQ(meldungen().size(), 2);
    EXPECT_EQ(meldungen()[0], wurzel);
    EXPECT_TRUE(lies(datei).contains("<DatenLieferant>AB Bau</DatenLieferant>"));
    EXPECT_TRUE(lies(datei).contains("version=\"9\""));
}

// Only the first header gets version 10, whatever the case of its element name. The second header
// keeps 8, and the XML declaration is written again.
TEST_F(EingabeTest, HeaderVersionIsSetInTheFirstHeaderOnly)
{
    const QString datei = kopie("zwei_bloecke.xml");
    EXPECT_TRUE(pruefe_nutzdatenheader("10", datei));
    EXPECT_TRUE(rec.events.isEmpty());
    const QByteArray nachher = lies(datei);
    EXPECT_TRUE(nachher.contains("<nutzdatenHeader version=\"10\">"));
    EXPECT_TRUE(nachher.contains("<NutzdatenHeader version=\"8\">"));
    EXPECT_TRUE(nachher.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    // A document without any header fails the check and gets exactly one message.
    const QString ohne = neu("<DatenTeil><Nutzdatenblock><Nutzdaten/></Nutzdatenblock></DatenTeil>");
    EXPECT_FALSE(pruefe_nutzdatenheader("10", ohne));
    EXPECT_EQ(meldungen(), QStringList{"Nutzdatenheader der Datendatei ustva01.xml\nkonnte nicht auf die aktuellen "
                                       "ELSTER-Version10 gesetzt werden."});
}

// Supplier texts are normalised in every header, whatever the case of the element, and the
// rewritten file contains no line breaks.
TEST_F(EingabeTest, SupplierTextsAreNormalisedInEveryHeader)
{
    const QString datei = kopie("zwei_bloecke.xml");
    EXPECT_TRUE(lies_datendatei(datei));
    EXPECT_TRUE(rec.events.isEmpty());
    const QByteArray nachher = lies(datei);
    EXPECT_TRUE(nachher.contains("<datenlieferant>DL AB</datenlieferant>"));
    EXPECT_TRUE(nachher.contains("<DatenLieferant>DL 1A Service</DatenLieferant>"));
    EXPECT_TRUE(nachher.contains("<DatenLieferant>DL A1 Bau</DatenLieferant>"));
    EXPECT_FALSE(nachher.contains('\n'));
}

// In these rows "AB Bau" and "Bau GmbH" stay as they are, while "AB", "Ab", "1A Service" and "A1
// Bau" get "DL " in front. Surrounding white space and the tab are trimmed first, so "  \t Bau
// GmbH  " → "Bau GmbH" and " 9x" → "DL 9x". A child element in place of text leaves just "DL ".
TEST_F(EingabeTest, SupplierTextRules)
{
    const struct {
        const char *ein, *aus;
    } faelle[] = {
        {"AB", "DL AB"},         {"AB Bau", "AB Bau"},         {"1A Service", "DL 1A Service"},
        {"A1 Bau", "DL A1 Bau"}, {"", "DL "},                  {"  \x01 Bau GmbH  ", "Bau GmbH"},
        {" 9x", "DL 9x"},        {"<x/>", "DL "},              {"Ab", "DL Ab"},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.ein);
        QByteArray inhalt = "<DatenTeil><Nutzdatenblock><NutzdatenHeader><DatenLieferant>";
        // A control character is written as a reference (XML 1.0 forbids it raw).
        inhalt += QByteArray(f.ein).replace("\x01", "&#9;");
        inhalt += "</DatenLieferant></NutzdatenHeader></Nutzdatenblock></DatenTeil>";
        const QString datei = neu(inhalt, "LSTB01.xml");
        EXPECT_TRUE(lies_datendatei(datei));
        EXPECT_TRUE(lies(datei).contains(QByteArray("<DatenLieferant>") + f.aus + "</DatenLieferant>"))
            << lies(datei).constData();
    }
}

// After the header and supplier rewrite, the file keeps its ISO-8859-15 declaration, its comment
// and its namespace, and contains no line break or tab.
TEST_F(EingabeTest, RewriteKeepsEncodingDeclarationAndContentAndDropsLineBreaksAndTabs)
{
    const QString datei = kopie("LSTA01.xml");
    EXPECT_TRUE(pruefe_nutzdatenheader("10", datei));
    EXPECT_TRUE(lies_datendatei(datei));
    EXPECT_TRUE(rec.events.isEmpty());
    const QByteArray b = lies(datei);
    EXPECT_TRUE(b.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>"));
    EXPECT_FALSE(b.contains("\r\n"));
    EXPECT_FALSE(b.contains('\t'));
    EXPECT_FALSE(b.contains('\n'));
    EXPECT_TRUE(b.contains("<!-- Lohnsteueranmeldung Januar -->"));
    EXPECT_TRUE(b.contains("<DatenTeil xmlns=\"http://www.elster.de/2002/XMLSchema\">"));
    EXPECT_TRUE(b.contains("<NutzdatenHeader version=\"10\">"));
    // Escaped once, in the file's own code page (ü 0xFC, € 0xA4 in Latin-9).
    EXPECT_TRUE(b.contains("<DatenLieferant>Bauunternehmen M\xFCller &amp; S\xF6hne;K\xF6ln</DatenLieferant>"));
    EXPECT_TRUE(b.contains("<Kz42>1.234,56 \xA4</Kz42>"));
    // Only the suppliers of the header are touched.
    EXPECT_TRUE(b.contains("<DatenLieferant>nicht im Kopf</DatenLieferant>"));
    EXPECT_TRUE(b.contains("<Empfaenger id=\"F\">2166</Empfaenger>"));
    // The version check still reads the rewritten file.
    EXPECT_TRUE(pruefe_datendatei_version("201301", datei, "Lohnbuchhaltungsprogramm"));
    // A second run changes nothing more.
    EXPECT_TRUE(lies_datendatei(datei));
    EXPECT_EQ(lies(datei), b);
}

// The DOCTYPE declares an external entity naming a file in tmp. Whatever lies_datendatei returns,
// the rewritten file must not contain that file's text.
TEST_F(EingabeTest, ExternalEntitiesAreNotLoaded)
{
    const QString geheim = tmp.path() + "/geheim.txt";
    ASSERT_FALSE(platform::fs::saveWhole(geheim, "GEHEIM"));
    const QByteArray inhalt = "<?xml version=\"1.0\"?><!DOCTYPE DatenTeil [<!ENTITY x SYSTEM \"file://" +
                              geheim.toUtf8() +
                              "\">]><DatenTeil><Nutzdatenblock><NutzdatenHeader><DatenLieferant>AB &x;"
                              "</DatenLieferant></NutzdatenHeader></Nutzdatenblock></DatenTeil>";
    const QString datei = neu(inhalt, "LSTA03.xml");
    lies_datendatei(datei);
    EXPECT_FALSE(lies(datei).contains("GEHEIM"));
}

} // namespace

namespace {

// Four inputs: 5000 nested unclosed elements, a nested entity chain, three control bytes and an
// empty file. Each must be refused with one read-error message and left byte for byte as written.
TEST_F(EingabeTest, HostileDocumentsAreRefusedAndLeftUnchanged)
{
    QByteArray tief = "<DatenTeil>";
    for (int i = 0; i < 5000; ++i)
        tief += "<a>";
    QByteArray lacher = "<?xml version=\"1.0\"?><!DOCTYPE DatenTeil [<!ENTITY a \"aaaaaaaaaa\">";
    for (char c = 'b'; c <= 'k'; ++c)
        lacher += QByteArray("<!ENTITY ") + c + " \"" + QByteArray(10, '&').replace("&", QByteArray("&") + char(c - 1) + ";") + "\">";
    lacher += "]><DatenTeil><Nutzdatenblock><NutzdatenHeader><DatenLieferant>&k;</DatenLieferant>"
              "</NutzdatenHeader></Nutzdatenblock></DatenTeil>";
    for (const QByteArray &inhalt : {tief, lacher, QByteArray("\x00\x01\x02", 3), QByteArray()}) {
        rec.events.clear();
        const QString datei = neu(inhalt, "LSTA05.xml");
        EXPECT_FALSE(lies_datendatei(datei));
        EXPECT_EQ(rec.events.size(), 1);
        EXPECT_TRUE(meldungen().value(0).startsWith("Fehler beim lesen "));
        EXPECT_EQ(lies(datei), inhalt);
    }
}

// The sample installation's ELSTER data fit together: status, column texts,
// supplier, period names and input files.
TEST(Beispielinstallation, SampleDataReadThroughTheCore)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString zorvi = tmp.path() + "/ZORVI/";
    QDir().mkpath(zorvi);
    // Builds the sample installation under tmp with the sample script; a non-zero exit code fails
    // the test.
    ASSERT_EQ(QProcess::execute("bash", {QStringLiteral(TEST_DATA_DIR "/../../../../scripts/sample.d/30-elster.sh"),
                                         tmp.path()}),
              0);
    // The working folder is a global setting, so it is cleared again at the end for later tests.
    setze_arbeitsordner(zorvi + "elsterlink/");
    const QString lohn = zorvi + "lohn/001/2013/";
    const QString status = lies_rueckgabestatus(1, "001", "2013");
    EXPECT_EQ(status, "013?????????");
    const char *spalten[] = {"      X    ", "     -F-   ", "     TEST  ", "  ---------"};
    // The period is padded to two digits (send01.xml to send04.xml). Period 4, with status '?',
    // gets the dashes that status_text gives when the file to check is missing.
    for (int p = 1; p <= 4; ++p)
        EXPECT_EQ(status_text(lohn + QStringLiteral("send/send%1.xml").arg(p, 2, 10, QLatin1Char('0')),
                              status.mid(p - 1, 1)),
                  QString::fromLatin1(spalten[p - 1]));

    EXPECT_EQ(lies_datenlieferant(lohn),
              "Muster Bau GmbH;Anna Muster;0123 45678;buero@muster-bau.example;Musterstadt;12345;"
              "Muehlenweg 3;Deutschland;");
    lies_periodennamen(zorvi + "ELSTER/001/2013");
    // periodennamen is indexed from 0, so index 2 holds the third period.
    EXPECT_EQ(periodennamen[2], "03/2013");
    EXPECT_EQ(lies_mitarbeitername("1", lohn), QStringLiteral("1 Müller, Hans"));

    foundation::RecordingUi rec;
    foundation::ScopedUi s(rec);
    const QString lsta = lohn + "LSTA01.xml";
    // The calls a transfer chains: year 2013 gives version "201301", kind 1 gives the program name
    // for the message, and then come the header version and the supplier rewrite.
    EXPECT_TRUE(pruefe_datendatei_version(pruefe_steuerjahr(1, "2013"), lsta, eingabe_programmname(1)));
    EXPECT_TRUE(pruefe_nutzdatenheader(nutzdatenheader_version, lsta));
    EXPECT_TRUE(lies_datendatei(lsta));
    // The 2012 data file is checked against that year's version, "201201".
    EXPECT_TRUE(pruefe_datendatei_version("201201", zorvi + "lohn/001/2012/LSTA12.xml", eingabe_programmname(1)));
    EXPECT_TRUE(rec.events.isEmpty()) << rec.events.join("\n").toStdString();
    setze_arbeitsordner({});
}

} // namespace
