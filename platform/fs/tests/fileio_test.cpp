/*
 * Tests the checked file I/O. They cover how errno maps to DOS numbers, how the shared last-error
 * record is set and taken, that whole-file saves keep permissions and leave no temporary file,
 * failures in missing or read-only folders, and appending. Tests that fail on purpose end with
 * takeLastError, so their record does not leak into later tests.
 */
#include "platform/fs/fileio.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform::fs;

TEST(FileIo, ErrnoBecomesTheDosNumber)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    // ENOENT splits into 2 or 3 depending on whether the folder exists. EIO gives 100 when reading
    // and 13 when writing. EXDEV has no DOS number, so it comes back as kOtherBase + EXDEV.
    struct Case { int err; QString path; bool writing; int code; } cases[] = {
        {ENOENT, d + "/fehlt.dat", false, 2},
        {ENOENT, d + "/kein/ordner.dat", false, 3},
        {ENOTDIR, d + "/x", false, 3},
        {EMFILE, d + "/x", false, 4},
        {EACCES, d + "/x", false, 5},
        {EPERM, d + "/x", true, 5},
        {EBADF, d + "/x", false, 6},
        {ENOSPC, d + "/x", true, 101},
        {EROFS, d + "/x", true, 150},
        {EIO, d + "/x", false, 100},
        {EIO, d + "/x", true, 13},
        {EXDEV, d + "/x", true, kOtherBase + EXDEV},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dosErrorFromErrno(c.err, c.path, c.writing), c.code) << c.err;
}

TEST(FileIo, ReadingMissingFilesRecordsTheLastError)
{
    QTemporaryDir dir;
    // Clears any record left by earlier tests, so the checks below see only this test's error.
    takeLastError();
    QByteArray data = "alt";
    FileError e = readWhole(dir.path() + "/fehlt.dat", data);
    EXPECT_EQ(e.code, 2);
    // On failure the output buffer is emptied; the earlier "alt" content is gone.
    EXPECT_TRUE(data.isEmpty());
    EXPECT_EQ(lastError().code, 2);
    EXPECT_EQ(lastError().path, dir.path() + "/fehlt.dat");

    // A later success leaves the record; taking it resets it.
    ASSERT_FALSE(saveWhole(dir.path() + "/da.dat", "x"));
    // The save above succeeded but left the read error in place. The first take returns 2 and
    // resets the record, so the second take returns 0.
    EXPECT_EQ(takeLastError().code, 2);
    EXPECT_EQ(takeLastError().code, 0);

    EXPECT_EQ(readWhole(dir.path() + "/kein/a.dat", data).code, 3);
    // Reading a folder is reported as access denied (5), not as file not found.
    EXPECT_EQ(readWhole(dir.path(), data).code, 5); // a folder
    takeLastError();
}

TEST(FileIo, SaveReplacesWholeAndKeepsPermissions)
{
    QTemporaryDir dir;
    const QString p = dir.path() + "/daten.dat";
    ASSERT_FALSE(saveWhole(p, QByteArray("erste Fassung, lang")));
    ::chmod(QFile::encodeName(p).constData(), 0600);
    // The chmod before this save sets mode 0600 on the existing file; the check below shows that
    // the replacing file keeps that mode.
    ASSERT_FALSE(saveWhole(p, QByteArray("neu\0bin", 7)));
    QByteArray back;
    ASSERT_FALSE(readWhole(p, back));
    EXPECT_EQ(back, QByteArray("neu\0bin", 7));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(FileIo, SaveIntoMissingFolderFailsWithPathNotFound)
{
    QTemporaryDir dir;
    FileError e = saveWhole(dir.path() + "/fehlt/x.dat", "x");
    EXPECT_EQ(e.code, 3);
    takeLastError();
}

TEST(FileIo, SaveIntoReadOnlyFolderFailsAndKeepsTheOldFile)
{
    // Root ignores permission bits, so the save would succeed and the check would be meaningless.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores permissions";
    QTemporaryDir dir;
    const QString p = dir.path() + "/alt.dat";
    ASSERT_FALSE(saveWhole(p, "alt"));
    ::chmod(QFile::encodeName(dir.path()).constData(), 0500);
    // With the folder set to 0500 no new file can be created in it, so the save fails with 5 and
    // the old content must still be there.
    EXPECT_EQ(saveWhole(p, "neu").code, 5);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    QByteArray back;
    ASSERT_FALSE(readWhole(p, back));
    EXPECT_EQ(back, "alt");
    takeLastError();
}

TEST(FileIo, AppendCreatesAndExtends)
{
    QTemporaryDir dir;
    const QString p = dir.path() + "/log.txt";
    ASSERT_FALSE(appendTo(p, "a\r\n"));
    ASSERT_FALSE(appendTo(p, "b\r\n"));
    QByteArray back;
    ASSERT_FALSE(readWhole(p, back));
    EXPECT_EQ(back, "a\r\nb\r\n");
}
