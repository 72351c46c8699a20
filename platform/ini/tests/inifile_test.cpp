/*
 * Checks IniFile against one sample parsed from memory: lookups that ignore case and let the first
 * of two same-named sections win, numeric and boolean reads with their defaults, a byte-exact
 * rewrite that keeps the file's order and spelling, LF line ends and a declared code page kept,
 * and load and save finding an existing file whose name differs only in case.
 */
#include "platform/ini/inifile.h"

#include "platform/fs/fileio.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::ini::IniFile;

namespace {

// Two sections differ only in case so lookups show that the first one wins; the quoted Name keeps
// its inner spaces, and Falsch holds no number, which exercises the integer and bool defaults.
const QByteArray kSample =
    "; Einstellungen\r\n"
    "[Tabelle]\r\n"
    "Breite1 = 120\r\n"
    "Name=\"  Gr\xfc\xdf""e  \"\r\n"
    "\r\n"
    "; Schrift\r\n"
    "[FONT]\r\n"
    "Name=Arial\r\n"
    "Hex=0x1F\r\n"
    "Dollar=$10\r\n"
    "Falsch=abc\r\n"
    "[tabelle]\r\n"
    "Breite1=999\r\n";

} // namespace

TEST(IniFile, NamesAreComparedWithoutCase)
{
    IniFile ini;
    ini.parse(kSample);
    EXPECT_EQ(ini.readString("TABELLE", "breite1"), "120"); // first section wins
    EXPECT_EQ(ini.readString("tabelle", "NAME"), QString::fromUtf8("  Grüße  "));
    EXPECT_EQ(ini.readString("font", "fehlt", "vorgabe"), "vorgabe");
    EXPECT_EQ(ini.readInteger("Font", "Hex"), 31);
    EXPECT_EQ(ini.readInteger("Font", "Dollar"), 16);
    EXPECT_EQ(ini.readInteger("Font", "Falsch", 7), 7);
    EXPECT_TRUE(ini.readBool("Tabelle", "Breite1"));
    // Falsch is no number, so readBool returns the given default true rather than false.
    EXPECT_TRUE(ini.readBool("Font", "Falsch", true));
    EXPECT_EQ(ini.sectionNames(), QStringList({"Tabelle", "FONT"}));
    EXPECT_EQ(ini.sectionKeys("font"), QStringList({"Name", "Hex", "Dollar", "Falsch"}));
    EXPECT_TRUE(ini.valueExists("FONT", "hex"));
    EXPECT_FALSE(ini.valueExists("Keine", "hex"));
}

TEST(IniFile, RewriteKeepsCommentsOrderAndUntouchedBytes)
{
    IniFile ini;
    ini.parse(kSample);
    EXPECT_EQ(ini.toBytes(), kSample); // unchanged file round-trips byte for byte

    ini.writeString("TABELLE", "breite1", "130");      // replaced in place, file's spelling kept
    // Breite2 goes after Name, before the blank line and comment that follow the section, and is
    // stored as the single byte the default code page gives.
    ini.writeString("Tabelle", "Breite2", QString(QChar(0xe4))); // new key after the section's last entry
    ini.writeInteger("Neu", "Zahl", 5);              // new section at the end
    ini.deleteKey("font", "FALSCH");
    const QByteArray expected =
        "; Einstellungen\r\n"
        "[Tabelle]\r\n"
        "Breite1=130\r\n"
        "Name=\"  Gr\xfc\xdf""e  \"\r\n"
        "Breite2=\xe4\r\n"
        "\r\n"
        "; Schrift\r\n"
        "[FONT]\r\n"
        "Name=Arial\r\n"
        "Hex=0x1F\r\n"
        "Dollar=$10\r\n"
        "[tabelle]\r\n"
        "Breite1=999\r\n"
        "[Neu]\r\n"
        "Zahl=5\r\n";
    EXPECT_EQ(ini.toBytes(), expected);

    // Both headers go with their entries, while the comment above the first one stays.
    ini.eraseSection("TABELLE"); // both occurrences
    EXPECT_EQ(ini.sectionNames(), QStringList({"FONT", "Neu"}));
    EXPECT_TRUE(ini.toBytes().startsWith("; Einstellungen\r\n[FONT]\r\n"));
}

TEST(IniFile, LfFilesStayLfAndCodePageIsDeclared)
{
    IniFile ini({}, platform::text::CodePage::Cp850);
    ini.parse("[A]\nx=\x81\n");
    EXPECT_EQ(ini.readString("a", "X"), QString::fromUtf8("ü"));
    ini.writeString("a", "y", QString::fromUtf8("Ö"));
    EXPECT_EQ(ini.toBytes(), QByteArray("[A]\nx=\x81\ny=\x99\n"));
}

TEST(IniFile, SaveAndLoadFindTheFileWhateverItsCase)
{
    QTemporaryDir dir;
    {
        QFile f(dir.path() + "/QuoDoc.INI");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Druck]\r\nKopien=2\r\n");
    }
    IniFile ini(dir.path() + "/quodoc.ini");
    // fs::FileError tests false when there is no error, so ASSERT_FALSE means the load succeeded.
    ASSERT_FALSE(ini.load());
    EXPECT_EQ(ini.readInteger("DRUCK", "kopien"), 2);
    ini.writeInteger("Druck", "Kopien", 3);
    ASSERT_FALSE(ini.save());

    IniFile again(dir.path() + "/QUODOC.ini");
    ASSERT_FALSE(again.load());
    // After load, path() reports the spelling found on disk, not the one passed in.
    EXPECT_EQ(again.path(), dir.path() + "/QuoDoc.INI");
    EXPECT_EQ(again.readInteger("druck", "KOPIEN"), 3);

    IniFile missing(dir.path() + "/fehlt.ini");
    EXPECT_FALSE(missing.load());
    EXPECT_TRUE(missing.sectionNames().isEmpty());
}
