/*
 * Tests path mapping and case-insensitive lookup against real folders in a temporary installation
 * directory. They cover mapping without a drive table, mapping through a laufwerke.ini written by
 * the test, finding existing entries whatever the case, an exact spelling winning, and new names
 * keeping their spelling under folders that exist.
 */
#include "platform/fs/path.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::fs;

namespace {

void touch(const QString &path)
{
    QFile f(path);
    // An ASSERT in a void helper only leaves the helper; the calling test keeps running.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

void writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST(MapPath, WithoutDriveTableEveryDriveIsTheInstallationFolder)
{
    QTemporaryDir inst;
    const QString d = inst.path();
    // Without laufwerke.ini every drive maps to d. "C:" alone becomes d + "/", and an already
    // local path passes through unchanged.
    struct Case { const char *windows; QString local; } cases[] = {
        {"C:\\ZORVI\\", d + "/ZORVI/"},
        {"c:\\ZORVI\\DATEN\\konf.dat", d + "/ZORVI/DATEN/konf.dat"},
        {"D:\\X\\y.txt", d + "/X/y.txt"},
        {"\\ZORVI\\a.dat", d + "/ZORVI/a.dat"},
        {"ZORVI\\a.dat", d + "/ZORVI/a.dat"},
        {"C:", d + "/"},
        {"/srv/schon/lokal", "/srv/schon/lokal"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mapPath(d, QString::fromLatin1(c.windows)), c.local) << c.windows;
}

TEST(MapPath, DriveTableMapsListedDrivesOnly)
{
    QTemporaryDir inst;
    const QString d = inst.path();
    // The upper-case file name checks that the ini is found case-insensitively. C under [Andere]
    // must be ignored. The lines "c = " with spaces, "F:" with a colon and the UNC key test the
    // key normalisation.
    writeText(d + "/LAUFWERKE.INI",
              "; Netzlaufwerke\r\n[Andere]\r\nC=/falsch\r\n[laufwerke]\r\nc = /srv/zorvi\r\nF:=/mnt/f/\r\n"
              "\\\\server\\daten=/mnt/server\r\n");
    EXPECT_EQ(mapPath(d, "C:\\ZORVI\\konf.dat"), "/srv/zorvi/ZORVI/konf.dat");
    EXPECT_EQ(mapPath(d, "f:\\A\\"), "/mnt/f/A/");
    // G has no entry, so it falls back to the installation folder.
    EXPECT_EQ(mapPath(d, "G:\\A\\"), d + "/A/");
    EXPECT_EQ(mapPath(d, "\\\\SERVER\\Daten\\x\\y.dat"), "/mnt/server/x/y.dat");
    // driveFolder returns the folder itself, without a trailing slash.
    EXPECT_EQ(driveFolder(d, 'E'), d);
}

TEST(FindExisting, FindsFilesWhateverTheCaseOfEachComponent)
{
    QTemporaryDir inst;
    const QString d = inst.path();
    ASSERT_TRUE(QDir(d).mkpath("Zorvi/NetzUser"));
    touch(d + "/Zorvi/NetzUser/FlagUser.DAT");

    EXPECT_EQ(findExisting(d + "/ZORVI/NETZUSER/flaguser.dat"), d + "/Zorvi/NetzUser/FlagUser.DAT");
    // localPath maps the drive and then resolves each component to its spelling on disk.
    EXPECT_EQ(localPath(d, "C:\\ZORVI\\NETZUSER\\FLAGUSER.DAT"), d + "/Zorvi/NetzUser/FlagUser.DAT");
    EXPECT_TRUE(fileExists(d + "/zorvi/netzuser/flaguser.dat"));
    EXPECT_FALSE(fileExists(d + "/zorvi/netzuser")); // a folder is no file
    EXPECT_TRUE(findExisting(d + "/zorvi/fehlt.dat").isEmpty());
    // A trailing slash survives.
    EXPECT_EQ(findExisting(d + "/ZORVI/netzuser/"), d + "/Zorvi/NetzUser/");
}

TEST(FindExisting, ExactSpellingWinsOverOtherCase)
{
    QTemporaryDir inst;
    const QString d = inst.path();
    touch(d + "/Konf.dat");
    // Needs a case-sensitive file system, so that both spellings can exist side by side.
    touch(d + "/konf.dat");
    EXPECT_EQ(findExisting(d + "/konf.dat"), d + "/konf.dat");
    EXPECT_EQ(findExisting(d + "/Konf.dat"), d + "/Konf.dat");
}

TEST(Resolve, NewFilesKeepTheirSpellingBelowExistingFolders)
{
    QTemporaryDir inst;
    const QString d = inst.path();
    ASSERT_TRUE(QDir(d).mkpath("Zorvi"));
    EXPECT_EQ(resolve(d + "/ZORVI/Neu.TXT"), d + "/Zorvi/Neu.TXT");
    // Once the missing folder "NEU" is reached, it and everything after it keep the caller's
    // spelling.
    EXPECT_EQ(resolve(d + "/ZORVI/NEU/a.txt"), d + "/Zorvi/NEU/a.txt");
}
