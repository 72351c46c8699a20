// Evaluation of stored answers: status and protocol lines per answer family.
#include "elster/core/antwort.h"
#include "elster/core/protokoll.h"
#include "elster/core/protokollanforderung.h"
#include "foundation/ui.h"
#include "platform/fs/fileio.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace elster;

namespace {

// Each test gets a fresh temporary folder and a RecordingUi that collects the messages the
// evaluation shows. protokoll_liste, protokoll_ascii and uebertragungsstatus are globals, so SetUp
// resets them before every test.
class AntwortTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    foundation::RecordingUi rec;
    // Declared after rec, so it is built after rec and destroyed before it.
    foundation::ScopedUi scoped{rec};

    void SetUp() override
    {
        protokoll_liste.clear();
        protokoll_ascii = false;
        // '2' is the status the tests expect to remain when no answer gets judged, as
        // FalscheWurzelLaesstStatusUndProtokoll checks.
        uebertragungsstatus = QLatin1Char('2');
    }
    // Writes the text as UTF-8 under the given name. Loops reuse the default name, so each row
    // overwrites the file from the row before.
    QString datei(const QString &inhalt, const QString &name = QStringLiteral("antwort.xml"))
    {
        const QString p = dir.filePath(name);
        platform::fs::saveWhole(p, inhalt.toUtf8());
        return p;
    }
    // True when any protocol line contains the text as a substring, so expectations can ignore
    // padding and labels around it.
    bool hatZeile(const QString &teil) const
    {
        for (const QString &z : protokoll_liste)
            if (z.contains(teil))
                return true;
        return false;
    }
};

// Wraps the content in an Elster root with the ELSTER namespace; other roots are refused, as
// FalscheWurzelLaesstStatusUndProtokoll shows.
QString antwort_xml(const QString &innen)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Elster xmlns=\"http://www.elster.de/2002/XMLSchema\">")
         + innen + QStringLiteral("</Elster>");
}

// Builds a TransferHeader with a fixed ticket and receipt stamp, then one Code element per entry,
// in order. The stamp 201303101215 is expected in the protocol as "10.03.2013  12:15 Uhr".
QString codes(const std::vector<const char *> &liste)
{
    QString s = QStringLiteral("<TransferHeader><TransferTicket>et123</TransferTicket><EingangsDatum>201303101215</EingangsDatum>");
    for (const char *c : liste)
        s += QStringLiteral("<Code>") + QString::fromUtf8(c) + QStringLiteral("</Code>");
    return s + QStringLiteral("</TransferHeader>");
}

// One table row: the codes in order, the expected status character, texts that must appear and
// texts that must not.
struct SteuerFall {
    const char *name;
    std::vector<const char *> codes;
    char status;
    std::vector<const char *> zeilen;   // expected in the protocol
    std::vector<const char *> ohne;     // must not be there
};

} // namespace

TEST_F(AntwortTest, SteuerAntwortTabelle)
{
    // Read together, the rows show how codes are judged. Only the first three codes count, and an
    // error among them gives '1'. Blank codes count as 0, and a non-numeric code is reported and
    // judged as an error. For {"0","0","17"} the third code is reported as a data-stack error with
    // its number 17, while a fourth code 9 leaves the status at '0'.
    const std::vector<SteuerFall> faelle = {
        {"alles 0", {"0", "0", "0"}, '0', {"Transferticket", "10.03.2013  12:15 Uhr"}, {"nicht übertragen"}},
        {"erster Fehler bleibt", {"1", "0"}, '1', {"Daten konnten nicht übertragen werden."}, {}},
        {"zweiter Fehler", {"0", "5"}, '1', {"Daten sind fehlerhaft."}, {"nicht übertragen"}},
        {"Fehler im Stack", {"0", "0", "17"}, '1', {"Fehler im Datenstack", "17"}, {}},
        {"Stack 0 ändert nichts", {"0", "0", "0"}, '0', {}, {"Datenstack"}},
        {"vierter Code ohne Wirkung", {"0", "0", "0", "9"}, '0', {}, {"Datenstack"}},
        {"leerer Code zählt als 0", {"", " ", "0"}, '0', {}, {"Interner Fehler"}},
        {"Code keine Zahl", {"x7", "0"}, '1',
         {"Konnte Fehlernummer \"x7\" nicht entschschlüsseln", "Daten konnten nicht übertragen werden."}, {}},
        {"Code keine Zahl an Stelle 3", {"0", "0", "abc"}, '1', {"Interner Fehler", "Fehler im Datenstack"}, {}},
        {"Fehler nach Erfolg", {"0", "0", "3", "0"}, '1', {"Fehler im Datenstack"}, {}},
    };
    // Every call appends to protokoll_liste, and each row must start from status '2', so both are
    // reset per row.
    for (const SteuerFall &f : faelle) {
        SCOPED_TRACE(f.name);
        protokoll_liste.clear();
        uebertragungsstatus = QLatin1Char('2');
        protokoll_lsta_rueckgabe(datei(antwort_xml(codes(f.codes))), false);
        EXPECT_EQ(uebertragungsstatus, QLatin1Char(f.status));
        // An LStA protocol opens with an 80-dash separator, whatever the codes are.
        EXPECT_EQ(protokoll_liste.value(0), QString(80, QLatin1Char('-')));
        for (const char *z : f.zeilen)
            EXPECT_TRUE(hatZeile(QString::fromUtf8(z))) << z << "\n" << protokoll_liste.join('\n').toStdString();
        for (const char *z : f.ohne)
            EXPECT_FALSE(hatZeile(QString::fromUtf8(z))) << z;
    }
}

// UStVA uses a 65-dash separator instead of the 80 of LStA, and a single code 1 already gives
// status '1'.
TEST_F(AntwortTest, UStVAHatKuerzereTrennlinieUndZaehlerProAufruf)
{
    const QString p = datei(antwort_xml(codes({"1"})));
    protokoll_ustva_rueckgabe(p, false);
    EXPECT_EQ(protokoll_liste.value(0), QString(65, QLatin1Char('-')));
    EXPECT_EQ(uebertragungsstatus, QLatin1Char('1'));
    // A second answer starts counting again and is judged on its own.
    protokoll_liste.clear();
    protokoll_svz_rueckgabe(datei(antwort_xml(codes({"0", "0"})), QStringLiteral("b.xml")), false);
    EXPECT_EQ(uebertragungsstatus, QLatin1Char('0'));
    EXPECT_FALSE(hatZeile(QStringLiteral("Datenprüfung")));
}

// The numeric Testmerker 700000004 yields a test-transfer warning. Of the Zusatz children only
// ElsterInfo is shown, in exactly one Information line. A non-numeric Testmerker such as "abc"
// gives no test line.
TEST_F(AntwortTest, TestmerkerUndElsterInfo)
{
    protokoll_lsta_rueckgabe(
        datei(antwort_xml(QStringLiteral("<Testmerker>700000004</Testmerker><Zusatz><ElsterInfo>Hallo Welt</ElsterInfo>"
                                    "<Anders>x</Anders></Zusatz>") + codes({"0", "0"}))),
        false);
    EXPECT_TRUE(hatZeile(QStringLiteral("Daten wurden nur testweise übertragen!!")));
    EXPECT_TRUE(hatZeile(QStringLiteral("Hallo Welt")));
    EXPECT_EQ(protokoll_liste.filter(QStringLiteral("Information")).size(), 1);

    protokoll_liste.clear();
    protokoll_lsta_rueckgabe(datei(antwort_xml(QStringLiteral("<Testmerker>abc</Testmerker>") + codes({"0"}))), false);
    EXPECT_FALSE(hatZeile(QStringLiteral("testweise")));
}

// Each Testmerker form becomes exactly three lines: a separator, an Übertragung field with the
// matching text, and another separator. The expected lines are built with protokoll_zeile and
// protokoll_feld, so the comparison also ties the layout to those helpers.
TEST_F(AntwortTest, LangerTestmerkerFormen)
{
    struct Fall { const char *merker; const char *text; };
    const Fall faelle[] = {
        {"000000000", "Daten vollständig übertragen!"},
        {"000002200", "Daten nur testweise übertragen (ohne Weiterleitung an Bundesläneder)!"},
        {"200200200", "Daten nur testweise übertragen (mit Weiterleitung an Bundesländer)!"},
        {"700000004", "Daten nur testweise übertragen!"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.merker);
        protokoll_liste.clear();
        protokoll_lstb_rueckgabe(datei(antwort_xml(QStringLiteral("<TransferHeader><Testmerker>") + QLatin1String(f.merker)
                                              + QStringLiteral("</Testmerker></TransferHeader>"))),
                                 false);
        // Copied before clearing, because protokoll_liste is reused to build the expected lines.
        const QStringList gesehen = protokoll_liste;
        protokoll_liste.clear();
        protokoll_zeile(QString(80, QLatin1Char('-')));
        protokoll_feld(QStringLiteral("Übertragung"), QString::fromUtf8(f.text));
        protokoll_zeile(QString(80, QLatin1Char('-')));
        EXPECT_EQ(gesehen, protokoll_liste);
    }
}

// The four-line success notice appears only when code 0 stands under Rueckgabe and no earlier code
// failed. With "0 unter anderem Eltern" the status is '0' but there is no notice, and a 3 in
// TransferHeader keeps '1' despite a later 0.
TEST_F(AntwortTest, LstbAntwortTabelle)
{
    struct Fall {
        const char *name;
        const char *inhalt;
        char status;
        bool vierZeilen;
    };
    const Fall faelle[] = {
        {"0 unter Rueckgabe", "<Rueckgabe><Code>0</Code><Text>ok</Text></Rueckgabe>", '0', true},
        {"0 unter anderem Eltern", "<TransferHeader><Code>0</Code></TransferHeader>", '0', false},
        {"Fehler", "<Rueckgabe><Code>12</Code></Rueckgabe>", '1', false},
        {"letzter 0 nach Fehler bleibt Fehler", "<TransferHeader><Code>3</Code></TransferHeader><Rueckgabe><Code>0</Code></Rueckgabe>", '1', false},
        {"keine Zahl", "<Rueckgabe><Code>0x</Code></Rueckgabe>", '1', false},
        {"leer", "<Rueckgabe><Code></Code></Rueckgabe>", '0', true},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        protokoll_liste.clear();
        uebertragungsstatus = QLatin1Char('2');
        protokoll_lstb_rueckgabe(datei(antwort_xml(QString::fromUtf8(f.inhalt))), false);
        EXPECT_EQ(uebertragungsstatus, QLatin1Char(f.status));
        EXPECT_EQ(hatZeile(QStringLiteral("Starten Sie morgen die Protokollanforderung.")), f.vierZeilen);
        EXPECT_EQ(hatZeile(QStringLiteral("Daten wurden fehlerfrei übertragen.")), f.vierZeilen);
        // An empty code writes no label line (blank values never do).
        EXPECT_EQ(hatZeile(QStringLiteral("Rückgabecode")), std::string(f.name) != "leer");
    }
}

// A wrong root, a missing file and text that is not XML each leave status '2' and an empty
// protocol. The messages go to the UI instead, at least three in all, and the first names the
// expected and the found root.
TEST_F(AntwortTest, FalscheWurzelLaesstStatusUndProtokoll)
{
    uebertragungsstatus = QLatin1Char('2');
    protokoll_lsta_rueckgabe(datei(QStringLiteral("<DatenTeil><Code>0</Code></DatenTeil>")), false);
    protokoll_lstb_rueckgabe(dir.filePath(QStringLiteral("fehlt.xml")), false);
    werte_antwortdatei_aus(datei(QStringLiteral("kein xml <")));
    EXPECT_EQ(uebertragungsstatus, QLatin1Char('2'));
    EXPECT_TRUE(protokoll_liste.isEmpty());
    ASSERT_GE(rec.events.size(), 3);
    EXPECT_TRUE(rec.events[0].contains(QStringLiteral("\"Elster\" erwartet, DatenTeil gefunden.")));
}

// protokoll_ausgabe holds three callbacks: open, print a line, close. When open returns false,
// nothing is printed and the answer is not evaluated, so the status stays '2'.
TEST_F(AntwortTest, EigeneAusgabeDruecktRahmenUndAbbruchVerhindertAuswertung)
{
    QStringList gedruckt;
    bool geschlossen = false;
    bool oeffnen = false;
    protokoll_ausgabe = {[&] { return oeffnen; }, [&](const QString &z) { gedruckt << z; },
                         [&] { geschlossen = true; }};
    const QString p = datei(antwort_xml(codes({"1"})));
    protokoll_lsta_rueckgabe(p, true);
    EXPECT_EQ(uebertragungsstatus, QLatin1Char('2'));
    EXPECT_TRUE(gedruckt.isEmpty());

    // When open returns true, the lines go to the print callback instead of protokoll_liste. They
    // start with a title padded by 35 spaces, a 35-dash underline and a blank line, and close is
    // called at the end.
    oeffnen = true;
    protokoll_lsta_rueckgabe(p, true);
    protokoll_ausgabe = {};
    EXPECT_EQ(uebertragungsstatus, QLatin1Char('1'));
    ASSERT_GE(gedruckt.size(), 4);
    EXPECT_TRUE(gedruckt[0].startsWith(QStringLiteral("Lohnsteueranmeldung (Rückgabe LStA)") + QString(35, QLatin1Char(' '))));
    EXPECT_EQ(gedruckt[1], QString(35, QLatin1Char('-')));
    EXPECT_EQ(gedruckt[2], QString());
    EXPECT_TRUE(geschlossen);
    EXPECT_TRUE(protokoll_liste.isEmpty());
}

// The sent file sendlb03.xml is written beside rueckpr03.xml and lists ticket T1 with ordering
// feature 12 and the name Meier, Anna. Loading it gives the ticket table what the
// NutzdatenBlockStatus entries of the answer are matched against.
TEST_F(AntwortTest, ProtokollanforderungsAntwort)
{
    const QString sendlb = QStringLiteral(
        "<Elster><Nutzdatenblock><NutzdatenTicket>T1</NutzdatenTicket><Familienname><Name>Meier</Name>"
        "<Vorname>Anna</Vorname></Familienname><OrdnungsMerkmal>12</OrdnungsMerkmal></Nutzdatenblock></Elster>");
    datei(sendlb, QStringLiteral("sendlb03.xml"));
    oeffne_tickettabelle();
    ASSERT_TRUE(lade_gesendete_lstb(dir.filePath(QStringLiteral("rueckpr03.xml"))));

    // Status '0' needs both the DTStatus and the NdBStatus code to be 0. The TransferHeader Code 7
    // present in every answer does not decide, since "beide 0" still gives '0', and a non-numeric
    // DT code counts as an error.
    struct Fall { const char *name; const char *dt; const char *ndb; char status; };
    const Fall faelle[] = {
        {"beide 0", "0", "0", '0'},
        {"NdB 4", "0", "4", '1'},
        {"DT Fehler vor NdB 0", "5", "0", '1'},
        {"keine Zahl", "x", "0", '1'},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        protokoll_liste.clear();
        uebertragungsstatus = QLatin1Char('2');
        const QString antwort = antwort_xml(
            QStringLiteral("<TransferHeader><Verfahren>ElsterLohn</Verfahren><Code>7</Code><DTStatus code=\"")
            + QLatin1String(f.dt) + QStringLiteral("\">DT ok</DTStatus></TransferHeader>"
                                                  "<NutzdatenBlockStatus nutzdatenTicket=\"T1\"><NdBStatus code=\"")
            + QLatin1String(f.ndb) + QStringLiteral("\">Meldung</NdBStatus><NdSFehler lfdNr=\"1\" ordnungsMerkmal=\"12\" "
                                                   "fehlerNummer=\"610\">Falsch</NdSFehler></NutzdatenBlockStatus>"
                                                   "<NutzdatenBlockStatus nutzdatenTicket=\"T9\"/>"));
        werte_antwortdatei_aus(datei(antwort));
        EXPECT_EQ(uebertragungsstatus, QLatin1Char(f.status));
        // The employee line for T1 is the ordering feature, three spaces, a dash, then family and
        // first name. The NdSFehler number 610 is shown as well.
        EXPECT_TRUE(hatZeile(QStringLiteral("12   - Meier, Anna")));
        EXPECT_TRUE(hatZeile(QStringLiteral("610")));
        // Only the known ticket gets an employee line.
        EXPECT_EQ(protokoll_liste.filter(QStringLiteral("   Mitarbeiter")).size(), 1);
    }
    // After the table is closed, T1 no longer resolves to an employee.
    schliesse_tickettabelle();
    EXPECT_TRUE(mitarbeiter_zu_ticket(QStringLiteral("T1")).isEmpty());
}

// werte_rueckgabe_aus reports the status through its reference argument. The 200-character Text
// fills the last three of six lines as 80, 80 and 40 characters (80 + 80 + 40 = 200). Before them
// come the ticket line and two more, one of them naming the evaluated file.
TEST_F(AntwortTest, AnmeldeAntwort)
{
    QChar status = QLatin1Char('2');
    werte_rueckgabe_aus(datei(antwort_xml(QStringLiteral("<TransferTicket>tt9</TransferTicket><Text>") + QString(200, QLatin1Char('a'))
                                     + QStringLiteral("</Text>"))),
                        status);
    EXPECT_EQ(status, QLatin1Char('1'));
    EXPECT_TRUE(hatZeile(QStringLiteral("Fehlerauswertung :") + dir.filePath(QStringLiteral("antwort.xml"))));
    EXPECT_EQ(protokoll_liste.first(), QStringLiteral("Transferticket : tt9"));
    ASSERT_EQ(protokoll_liste.size(), 6);
    EXPECT_EQ(protokoll_liste[3].size(), 80);
    EXPECT_EQ(protokoll_liste[4].size(), 80);
    EXPECT_EQ(protokoll_liste[5].size(), 40);

    protokoll_liste.clear();
    // A lone Code 0 gives status '0' and exactly three lines: return info, error number and a
    // blank line.
    werte_rueckgabe_aus(datei(antwort_xml(QStringLiteral("<Code>0</Code>"))), status);
    EXPECT_EQ(status, QLatin1Char('0'));
    EXPECT_EQ(protokoll_liste, (QStringList{QStringLiteral("Rueckgabeinfo :0"), QStringLiteral("Fehler :0"), QString()}));
}
