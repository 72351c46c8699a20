/*
 * Tests how the settings INI is read into and written from the global einstellungen, and covers
 * password scrambling, the local test-address check, the ticket counter and the label texts.
 * Before each test the fixture points the working folder at a fresh temporary directory and sets
 * konf1 to a fixed path. It also resets einstellungen and plants values that a read must replace,
 * so every test starts from a known state. Tests write raw INI bytes, call lies_einstellungen or
 * schreibe_einstellungen, then check the globals or reopen the file on disk. The flag passed to
 * lies_einstellungen decides whether the signature switches may stay on.
 */
#include "elster/core/einstellungen.h"

#include "foundation/hdinit.h"
#include "platform/fs/fileio.h"
#include "platform/sys/sys.h"
#include "platform/ini/inifile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace elster;
using platform::ini::IniFile;

namespace {

class EinstellungenTest : public ::testing::Test {
protected:
    // The working folder and konf1 are set before anything else because the settings file path and
    // the default classes path are both derived from them. Clearing SigUser_id lets the defaults
    // test prove that the read itself supplied "1".
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ordner = tmp.path() + "/elsterlink/";
        setze_arbeitsordner(ordner);
        // The default classes path checked in the first test comes from this value: the text here
        // followed by "elsterlink\jar\".
        setze_konf1(QStringLiteral("C:\\ZORVI\\"));
        einstellungen = Einstellungen{};
        einstellungen.BeiEndeWarnen = false; // a value that reading must replace
        einstellungen.SigUser_id.clear();
    }
    // Writes raw bytes, so umlauts and CRLF line ends reach the reader exactly as given. The
    // folder is created first because SetUp only names it. The default name is the settings file's
    // own name.
    void schreibeDatei(const QByteArray &inhalt, const QString &name = QStringLiteral("Elsterlink.ini"))
    {
        QDir().mkpath(ordner);
        ASSERT_FALSE(platform::fs::saveWhole(ordner + name, inhalt));
    }
    // Reopens whatever file einstellungsdatei() names, so checks see the bytes actually on disk
    // rather than the in-memory globals.
    IniFile datei() const
    {
        IniFile ini(einstellungsdatei());
        ini.load();
        return ini;
    }
    QTemporaryDir tmp;
    QString ordner;
};

// With no file present, every field gets its default and the working folder is created. Only
// server slot 0 is filled, because the default URL is 0.
TEST_F(EinstellungenTest, WithoutFileGivesDefaultsAndCreatesTheFolder)
{
    lies_einstellungen(true);
    const Einstellungen &e = einstellungen;
    EXPECT_TRUE(QDir(ordner).exists());
    EXPECT_EQ(e.pathJvmDll, "c:\\programme\\java\\j2re1.4.2_05\\");
    EXPECT_EQ(e.pathELSTERLINKClasses, "C:\\ZORVI\\elsterlink\\jar\\");
    EXPECT_FALSE(e.proxyactiv);
    EXPECT_TRUE(e.proxyIP.isEmpty());
    EXPECT_EQ(e.proxyPort, 0);
    EXPECT_FALSE(e.proxyauthent);
    EXPECT_TRUE(e.proxyusername.isEmpty());
    EXPECT_TRUE(e.proxypassword.isEmpty());
    EXPECT_FALSE(e.KeyErzeugen);
    EXPECT_FALSE(e.AutoVerbinden);
    EXPECT_TRUE(e.BeiEndeWarnen);
    EXPECT_EQ(e.URL, 0);
    EXPECT_TRUE(e.TestURL.isEmpty());
    EXPECT_FALSE(e.SignaturAuth);
    EXPECT_EQ(e.SigUser_id, "1");
    EXPECT_TRUE(e.SigUser_Vorname.isEmpty());
    EXPECT_TRUE(e.SigUser_Name.isEmpty());
    EXPECT_FALSE(e.SigSpeicher);
    EXPECT_FALSE(server_tabelle[0].isEmpty());
    EXPECT_TRUE(server_tabelle[1].isEmpty());
    // Reading writes nothing.
    EXPECT_FALSE(QFile::exists(ordner + "Elsterlink.ini"));
}

// Out-of-range indices 7 and -1 both fall back to server 0 in memory only. A valid index then
// fills just its own slot.
TEST_F(EinstellungenTest, ServerIndexOutOfRangeSelectsServerZeroInMemoryOnly)
{
    for (const char *wert : {"7", "-1"}) {
        SCOPED_TRACE(wert);
        schreibeDatei(QByteArray("[install]\r\nURL=") + wert + "\r\n");
        lies_einstellungen(true);
        EXPECT_EQ(einstellungen.URL, 0);
        EXPECT_EQ(server_tabelle[0], server_adresse(0));
        // The file still holds the out-of-range text, because reading never writes back.
        EXPECT_EQ(datei().readString("install", "URL"), wert);
    }
    schreibeDatei("[install]\r\nURL=2\r\n");
    lies_einstellungen(true);
    EXPECT_EQ(einstellungen.URL, 2);
    // Slot 0 was filled by the loop's reads. Finding it empty now shows that each read clears the
    // table before it fills the chosen slot.
    EXPECT_TRUE(server_tabelle[0].isEmpty());
    EXPECT_EQ(server_tabelle[2], server_adresse(2));
}

// Text that does not parse as a number leaves the field at its default: port 0, BeiEndeWarnen
// true, URL 0. "2" does parse, so the boolean becomes true.
TEST_F(EinstellungenTest, ValuesThatAreNoNumbersGiveTheDefaults)
{
    schreibeDatei("[install]\r\nproxyPort=abc\r\nBeiEndeWarnen=ja\r\nproxyactiv=2\r\nURL=x\r\n");
    lies_einstellungen(true);
    EXPECT_EQ(einstellungen.proxyPort, 0);
    EXPECT_TRUE(einstellungen.BeiEndeWarnen);
    EXPECT_TRUE(einstellungen.proxyactiv); // any number other than 0 is true
    EXPECT_EQ(einstellungen.URL, 0);
}

// Passing false forces SignaturAuth and SigSpeicher off, while other signature values such as
// SigUser_id are still read. SigSpeicher counts only while SignaturAuth is on.
TEST_F(EinstellungenTest, SignatureSwitchesDependOnTheCallerAndOnEachOther)
{
    schreibeDatei("[signatur]\r\nSignaturAuth=1\r\nSigSpeicher=1\r\nSigUser_id=7\r\n");
    lies_einstellungen(true);
    EXPECT_TRUE(einstellungen.SignaturAuth);
    EXPECT_TRUE(einstellungen.SigSpeicher);

    lies_einstellungen(false);
    EXPECT_FALSE(einstellungen.SignaturAuth);
    EXPECT_FALSE(einstellungen.SigSpeicher);
    EXPECT_EQ(einstellungen.SigUser_id, "7");

    schreibeDatei("[signatur]\r\nSignaturAuth=0\r\nSigSpeicher=1\r\n");
    lies_einstellungen(true);
    EXPECT_FALSE(einstellungen.SigSpeicher);
    // SigSpeicher is set after the read to show that the writer applies the same tie to
    // SignaturAuth, not only the reader.
    einstellungen.SigSpeicher = true; // written as 0 while signing is off
    schreibe_einstellungen();
    EXPECT_EQ(datei().readString("signatur", "SigSpeicher"), "0");
}

TEST_F(EinstellungenTest, WrittenValuesReadBack)
{
    Einstellungen e;
    e.pathJvmDll = "d:\\java\\";
    e.pathELSTERLINKClasses = "d:\\classes\\";
    e.proxyactiv = true;
    e.proxyIP = "10.0.0.8";
    e.proxyPort = 3128;
    e.proxyauthent = true;
    e.proxyusername = "müller";
    e.proxypassword = "Geheim#1ä";
    e.KeyErzeugen = true;
    e.AutoVerbinden = true;
    e.BeiEndeWarnen = false;
    e.URL = 3;
    e.TestURL = "http://127.0.0.1:8080";
    e.SignaturAuth = true;
    e.SigUser_id = "1";
    e.SigUser_Vorname = "Anna";
    e.SigUser_Name = "Schröder";
    e.SigSpeicher = true;
    einstellungen = e;
    schreibe_einstellungen();

    // Resetting before the read ensures every compared value came from the file and was not left
    // in memory.
    einstellungen = Einstellungen{};
    lies_einstellungen(true);
    const Einstellungen &r = einstellungen;
    EXPECT_EQ(r.pathJvmDll, e.pathJvmDll);
    EXPECT_EQ(r.pathELSTERLINKClasses, e.pathELSTERLINKClasses);
    EXPECT_EQ(r.proxyactiv, e.proxyactiv);
    EXPECT_EQ(r.proxyIP, e.proxyIP);
    EXPECT_EQ(r.proxyPort, e.proxyPort);
    EXPECT_EQ(r.proxyauthent, e.proxyauthent);
    EXPECT_EQ(r.proxyusername, e.proxyusername);
    EXPECT_EQ(r.proxypassword, e.proxypassword);
    EXPECT_EQ(r.KeyErzeugen, e.KeyErzeugen);
    EXPECT_EQ(r.AutoVerbinden, e.AutoVerbinden);
    EXPECT_EQ(r.BeiEndeWarnen, e.BeiEndeWarnen);
    EXPECT_EQ(r.URL, e.URL);
    EXPECT_EQ(r.TestURL, e.TestURL);
    EXPECT_EQ(r.SignaturAuth, e.SignaturAuth);
    EXPECT_EQ(r.SigUser_Vorname, e.SigUser_Vorname);
    EXPECT_EQ(r.SigUser_Name, e.SigUser_Name);
    EXPECT_EQ(r.SigSpeicher, e.SigSpeicher);

    // Booleans as "1"/"0"; the password never in plain text.
    const IniFile ini = datei();
    EXPECT_EQ(ini.readString("install", "proxyactiv"), "1");
    EXPECT_EQ(ini.readString("install", "BeiEndeWarnen"), "0");
    // Only checks that the plain text is absent. The scrambled form itself is tested in the
    // Passwort tests.
    EXPECT_NE(ini.readString("install", "proxypassword"), e.proxypassword);
    EXPECT_FALSE(ini.readString("install", "proxypassword").contains("Geheim"));
}

// An existing file with an upper-case name is updated in place. The leading comment and the
// foreign section keep their bytes and position, and no second, lower-case file appears.
TEST_F(EinstellungenTest, WritingKeepsOtherSectionsCommentsAndTheFileName)
{
    schreibeDatei("; Einstellungen\r\n[KLEBER]\r\nort=Bonn\r\n[INSTALL]\r\nurl=1\r\n", "ELSTERLINK.INI");
    lies_einstellungen(true);
    EXPECT_EQ(einstellungen.URL, 1);
    schreibe_einstellungen();
    QByteArray inhalt;
    ASSERT_FALSE(platform::fs::readWhole(ordner + "ELSTERLINK.INI", inhalt));
    EXPECT_TRUE(inhalt.startsWith("; Einstellungen\r\n[KLEBER]\r\nort=Bonn\r\n"));
    EXPECT_FALSE(QFile::exists(ordner + "Elsterlink.ini"));
    // Section and key lookup ignore case: "kleber"/"ORT" find what was written as
    // "[KLEBER]"/"ort".
    EXPECT_EQ(datei().readString("kleber", "ORT"), "Bonn");
}

// A password of three blanks is stored as a blank value. Reading it back goes through the
// decoder's empty-input case and yields a blank password, not an error.
TEST_F(EinstellungenTest, BlankPasswordIsWrittenAndReadUnchanged)
{
    einstellungen.proxypassword = "   ";
    schreibe_einstellungen();
    // The INI layer trims values, as the Windows profile functions do.
    EXPECT_TRUE(datei().readString("install", "proxypassword").trimmed().isEmpty());
    lies_einstellungen(true);
    EXPECT_TRUE(einstellungen.proxypassword.trimmed().isEmpty());
}

// Two scrambles of the same text differ, yet both decode to it, so the stored form carries a
// random part.
TEST(Passwort, ScramblingIsReversibleAndRandomised)
{
    for (const QString pw : {QStringLiteral("a"), QStringLiteral("geheim"), QStringLiteral("20 Zeichen langes Pw"),
                             QStringLiteral("ÄÖÜäöüß€")}) {
        SCOPED_TRACE(pw.toStdString());
        const QString s1 = verschleiere_passwort(pw);
        const QString s2 = verschleiere_passwort(pw);
        EXPECT_EQ(entschleiere_passwort(s1), pw);
        EXPECT_EQ(entschleiere_passwort(s2), pw);
        EXPECT_NE(s1, s2);
        if (pw.size() >= 4) // a short text may turn up in any Base64 text
            EXPECT_FALSE(s1.contains(pw));
    }
    // The round trip drops leading and trailing blanks of the password.
    EXPECT_EQ(entschleiere_passwort(verschleiere_passwort("  pw  ")), "pw");
}

// Plain text, an empty string, short Base64-looking texts and non-Base64 characters all give an
// empty password rather than partial output.
TEST(Passwort, StoredTextsThatAreNoSuchBufferGiveNoPassword)
{
    for (const char *s : {"klartext", "", "QUJD", "!!!!", "AAAA"})
        EXPECT_TRUE(entschleiere_passwort(QString::fromLatin1(s)).isEmpty()) << s;
}

TEST(TestAdresse, OnlyLocalHttpAddressesWithAPortAreAccepted)
{
    const struct {
        const char *url;
        bool ok;
    } faelle[] = {
        {"http://127.0.0.1:8080", true},   {"http://localhost:1", true},        {"http://127.0.0.1:65535/", true},
        {"http://127.0.0.1", false},       {"https://127.0.0.1:8080", false},   {"http://10.0.0.1:8080", false},
        {"http://127.0.0.1:0", false},     {"http://127.0.0.1:65536", false},   {"http://localhost.evil:80", false},
        {"http://127.0.0.1:80/pfad", false}, {"", false},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(ist_lokale_testadresse(QString::fromLatin1(f.url)), f.ok) << f.url;
}

// The reader applies the local-address check: a non-local TestURL becomes empty, while a local one
// is kept as written.
TEST_F(EinstellungenTest, TestAddressThatIsNotLocalIsIgnored)
{
    schreibeDatei("[install]\r\nTestURL=http://elster.example:80\r\n");
    lies_einstellungen(true);
    EXPECT_TRUE(einstellungen.TestURL.isEmpty());
    schreibeDatei("[install]\r\nTestURL=http://localhost:4711\r\n");
    lies_einstellungen(true);
    EXPECT_EQ(einstellungen.TestURL, "http://localhost:4711");
}

// Each call raises the stored counter by one, writes it back and returns the new value as text.
// With no entry in the file, the first call gives "2".
TEST_F(EinstellungenTest, TicketsCountOnAcrossCalls)
{
    EXPECT_EQ(naechstes_ticket(), "2");
    EXPECT_EQ(naechstes_ticket(), "3");
    EXPECT_EQ(datei().readInteger("ND-TIKET", "ndt"), 3);
}

} // namespace

namespace {

// Uses no fixture. Clearing both overrides makes the folder derive from foundation::konf[1] under
// the installation directory. The global is reset at the end so later tests do not inherit it.
TEST(Arbeitsordner, DefaultsToTheElsterlinkFolderOfKonfOne)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QDir().mkpath(tmp.path() + "/ZORVI/ELSTERLINK");
    platform::sys::setInstallationDir(tmp.path());
    foundation::konf[1] = "C:\\ZORVI\\";
    setze_arbeitsordner({});
    setze_konf1({});
    // The existing folder is found whatever its case.
    EXPECT_EQ(arbeitsordner(), tmp.path() + "/ZORVI/ELSTERLINK/");
    lies_einstellungen(true);
    // The classes path is built from the konf text in lower case, independent of the upper-case
    // folder found on disk.
    EXPECT_EQ(einstellungen.pathELSTERLINKClasses, "C:\\ZORVI\\elsterlink\\jar\\");
    foundation::hdinit_zuruecksetzen();
}

} // namespace

namespace {

// The label texts and the ticket counter share the settings file. Writing the settings again
// afterwards must keep both, which is why schreibe_einstellungen runs both before and after them.
TEST_F(EinstellungenTest, LabelTextsAndSettingsLiveSideBySide)
{
    schreibe_einstellungen();
    ASSERT_TRUE(schreibe_kleber({"Bonn", "Frau Muster", "0228 1"}));
    naechstes_ticket();
    schreibe_einstellungen();
    const Kleber k = lies_kleber();
    EXPECT_EQ(k.ort, "Bonn");
    EXPECT_EQ(k.sb, "Frau Muster");
    EXPECT_EQ(k.telefon, "0228 1");
    EXPECT_EQ(datei().readInteger("ND-TIKET", "ndt"), 2);
}

} // namespace
