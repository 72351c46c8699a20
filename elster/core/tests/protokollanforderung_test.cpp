// The protocol request's data part and the ticket table.
#include "elster/core/protokollanforderung.h"
#include "foundation/ui.h"
#include "platform/fs/fileio.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace elster;

namespace {

// A sent copy with three data blocks. Only the first carries the Empfaenger, Hersteller and
// DatenLieferant. The second has a Firma name before its Familienname, and the third carries the
// last ticket, N3.
const char *kSendlb =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
    "<Elster xmlns=\"http://www.elster.de/2002/XMLSchema\"><TransferHeader><DatenLieferant>Alt</DatenLieferant>"
    "</TransferHeader><DatenTeil>"
    "<Nutzdatenblock><NutzdatenHeader><NutzdatenTicket>N1</NutzdatenTicket><Empfaenger id=\"F\">9198</Empfaenger>"
    "<Hersteller><ProduktName>Zorvi Lohn</ProduktName><ProduktVersion>7.1</ProduktVersion></Hersteller>"
    "<DatenLieferant>Firma M\xfcller &amp; Sohn</DatenLieferant></NutzdatenHeader>"
    "<Nutzdaten><Familienname><Name>Meier</Name><Vorname>Anna</Vorname></Familienname>"
    "<OrdnungsMerkmal>123456</OrdnungsMerkmal></Nutzdaten></Nutzdatenblock>"
    "<Nutzdatenblock><NutzdatenHeader><NutzdatenTicket>N2</NutzdatenTicket></NutzdatenHeader>"
    "<Nutzdaten><Firma><Name>Nicht ich</Name></Firma><Familienname><Name>Schulz</Name><Vorname> Bernd </Vorname>"
    "</Familienname><OrdnungsMerkmal>7</OrdnungsMerkmal></Nutzdaten></Nutzdatenblock>"
    "<Nutzdatenblock><NutzdatenHeader><NutzdatenTicket>N3</NutzdatenTicket></NutzdatenHeader>"
    "<Nutzdaten><Familienname><Name>Ott</Name><Vorname>Cleo</Vorname></Familienname>"
    "<OrdnungsMerkmal>42</OrdnungsMerkmal></Nutzdaten></Nutzdatenblock>"
    "</DatenTeil></Elster>";

// Each test gets its own temporary folder and a recording UI. TearDown closes the ticket table so
// no test starts with one already open.
class ProtokollanforderungTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    foundation::RecordingUi rec;
    foundation::ScopedUi scoped{rec};
    // Ignores the result of saveWhole and returns the full path for later calls.
    QString schreibe(const QString &name, const QByteArray &inhalt)
    {
        const QString p = dir.filePath(name);
        platform::fs::saveWhole(p, inhalt);
        return p;
    }
    void TearDown() override { schliesse_tickettabelle(); }
};

} // namespace

// The response path "rueckpr03" leads to the copy "SENDLB03.xml" whatever the case. Loading fails
// before the table is opened, and for 04, where no copy exists. Each data block adds one entry.
TEST_F(ProtokollanforderungTest, TickettabelleNenntMitarbeiter)
{
    schreibe(QStringLiteral("SENDLB03.xml"), kSendlb);
    EXPECT_FALSE(lade_gesendete_lstb(dir.filePath(QStringLiteral("rueckpr03.xml")))) << "no table yet";
    oeffne_tickettabelle();
    EXPECT_FALSE(lade_gesendete_lstb(dir.filePath(QStringLiteral("rueckpr04.xml"))));
    ASSERT_TRUE(lade_gesendete_lstb(dir.filePath(QStringLiteral("rueckpr03.xml"))));
    ASSERT_EQ(tickettabelle().size(), 3);
    // The OrdnungsMerkmal is cut or padded to 4 characters, then " - ", the name, ", " and the
    // first name.
    EXPECT_EQ(mitarbeiter_zu_ticket(QStringLiteral("N1")), QStringLiteral("1234 - Meier, Anna"));
    // Only the name under Familienname counts; short numbers are padded.
    EXPECT_EQ(mitarbeiter_zu_ticket(QStringLiteral("N2")), QStringLiteral("7    - Schulz,  Bernd"));
    EXPECT_EQ(mitarbeiter_zu_ticket(QStringLiteral("N3")), QStringLiteral("42   - Ott, Cleo"));
    EXPECT_TRUE(mitarbeiter_zu_ticket(QStringLiteral("N4")).isEmpty());
    EXPECT_TRUE(mitarbeiter_zu_ticket(QStringLiteral("n1")).isEmpty());
    EXPECT_TRUE(rec.events.isEmpty());
}

// A copy whose root is not Elster makes loading fail silently.
TEST_F(ProtokollanforderungTest, FalscheWurzelOhneMeldung)
{
    schreibe(QStringLiteral("sendlb05.xml"), "<DatenTeil/>");
    oeffne_tickettabelle();
    EXPECT_FALSE(lade_gesendete_lstb(dir.filePath(QStringLiteral("RUECK05.xml"))));
    EXPECT_TRUE(rec.events.isEmpty());
}

// Builds the data part from the sent copy and the response. The ticket is the last block's N3, the
// header values come from where they occur, and the response's transfer ticket of 21 characters is
// cut to 19.
TEST_F(ProtokollanforderungTest, DatenteilAusGesendeterKopieUndAntwort)
{
    const QString send = schreibe(QStringLiteral("SENDLB03.xml"), kSendlb);
    const QString rueck = schreibe(QStringLiteral("RUECK03.xml"),
                                   "<Elster><TransferHeader><TransferTicket>et0123456789abcdefXYZ</TransferTicket>"
                                   "</TransferHeader></Elster>");
    const QString ziel = dir.filePath(QStringLiteral("RUECKPR03.~tm"));
    ASSERT_TRUE(erzeuge_protokollanforderung(ziel, send, rueck));
    QByteArray daten;
    ASSERT_FALSE(platform::fs::readWhole(ziel, daten).failed());
    // The fixed ISO-8859-1 declaration and CRLF line ends, one block, and an empty PublicKey.
    const QByteArray erwartet =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<DatenTeil>\r\n<Nutzdatenblock>\r\n"
        "<NutzdatenHeader version=\"10\"><NutzdatenTicket>N3</NutzdatenTicket><Empfaenger id=\"F\">91</Empfaenger>"
        "<Hersteller><ProduktName>Zorvi Lohn</ProduktName><ProduktVersion>7.1</ProduktVersion></Hersteller>"
        "<DatenLieferant>Firma M\xfcller &amp; Sohn</DatenLieferant></NutzdatenHeader>"
        "<Nutzdaten><ProtokollAnforderung version=\"2\" protokollVersion=\"3\">"
        "<TransferTicket>et0123456789abcdefX</TransferTicket><PublicKey></PublicKey>"
        "</ProtokollAnforderung></Nutzdaten></Nutzdatenblock>\r\n</DatenTeil>\r\n";
    EXPECT_EQ(daten, erwartet);
    // The last DatenLieferant of the sent copy goes on to the envelope.
    EXPECT_EQ(protokollanforderung.datenlieferant, QStringLiteral("Firma Müller & Sohn"));
}

// A response whose root is not Elster gives false and one message naming the expected and found
// roots, and no target file is written.
TEST_F(ProtokollanforderungTest, FalscheAntwortwurzelMeldetUndSchreibtNichts)
{
    const QString send = schreibe(QStringLiteral("SENDLB03.xml"), kSendlb);
    const QString rueck = schreibe(QStringLiteral("RUECK03.xml"), "<DatenTeil/>");
    const QString ziel = dir.filePath(QStringLiteral("RUECKPR03.~tm"));
    EXPECT_FALSE(erzeuge_protokollanforderung(ziel, send, rueck));
    EXPECT_FALSE(QFile::exists(ziel));
    ASSERT_EQ(rec.events.size(), 1);
    EXPECT_TRUE(rec.events[0].contains(QStringLiteral("\"Elster\" erwartet, DatenTeil gefunden.")));
    // A missing sent copy also fails.
    EXPECT_FALSE(erzeuge_protokollanforderung(ziel, dir.filePath(QStringLiteral("fehlt.xml")), rueck));
}
