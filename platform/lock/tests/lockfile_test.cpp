/*
 * Tests LockFile on real files in a temporary directory. The record codec, slot choice and
 * appending, station numbering and liveness, and the record bound run in one process, where each
 * LockFile is its own station. The last three tests fork a child through KindProzess so that a
 * second process holds a name, unlocks it, or blocks the header range with a raw F_OFD_SETLK.
 * Single bytes sent over the pipes order the two processes.
 */
#include "platform/lock/lockfile.h"
#include "platform/lock/tests/kindprozess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::lock;

namespace {

class LockFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("netzlock.dat"); }

    // open creates the file and claimStation takes the lowest free number, so the first fixture
    // station is 1 and the next 2.
    void openStation(LockFile &f)
    {
        f.open(path());
        f.claimStation();
    }
};

} // namespace

TEST(LockRecordCodec, GoldenBytesAndFreedRecordKeepsOldName)
{
    const QByteArray rec = encodeRecord("nummer", 0x1234);
    ASSERT_EQ(rec.size(), 21);
    // Length 06, the six name bytes, 24 hex zeros for the 12 unused name bytes, then station
    // 0x1234 stored low byte first as 3412.
    EXPECT_EQ(rec.toHex(), QByteArray("06") + QByteArray("nummer").toHex() + QByteArray(24, '0') + "3412");
    const LockRecord r = decodeRecord(rec.constData());
    EXPECT_EQ(r.name, QByteArray("nummer"));
    EXPECT_EQ(r.station, 0x1234);

    // Freeing with the old record as oldBytes zeroes the length and station but keeps the name
    // bytes.
    const QByteArray freed = encodeRecord({}, 0, rec);
    EXPECT_EQ(freed.toHex(), QByteArray("00") + QByteArray("nummer").toHex() + QByteArray(24, '0') + "0000");

    // Only the first 18 characters are stored; a damaged length byte is capped.
    const QByteArray longName = encodeRecord("RTFeinsehrlangerDateiname.rtf", 1);
    EXPECT_EQ(decodeRecord(longName.constData()).name, QByteArray("RTFeinsehrlangerDa"));
    QByteArray damaged = rec;
    // A length byte of 200 is capped at 18 when decoding.
    damaged[0] = char(200);
    EXPECT_EQ(decodeRecord(damaged.constData()).name.size(), 18);
}

TEST_F(LockFileTest, NewFileGetsReservedRecordZeroAndFirstEntryInRecordOne)
{
    LockFile a;
    openStation(a);
    EXPECT_EQ(a.tryLock("rabuch"), LockFile::Result::Taken);
    // Two records: reserved record 0 written by open and record 1 for the first name.
    EXPECT_EQ(QFileInfo(path()).size(), 2 * kRecordSize);
    const auto recs = a.records();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].name, QByteArray("rabuch"));
    EXPECT_EQ(recs[0].station, a.station());
}

TEST_F(LockFileTest, RelockBySameStationWritesNoSecondEntryAndOneUnlockFrees)
{
    LockFile a, b;
    openStation(a);
    openStation(b);
    EXPECT_EQ(a.tryLock("nummer"), LockFile::Result::Taken);
    EXPECT_EQ(a.tryLock("nummer"), LockFile::Result::AlreadyHeld);
    EXPECT_EQ(a.records().size(), 1u);
    EXPECT_TRUE(a.unlock("nummer"));
    EXPECT_EQ(b.tryLock("nummer"), LockFile::Result::Taken);
}

TEST_F(LockFileTest, NamesSharingTheFirst18CharactersAreOneLockAndCaseCounts)
{
    LockFile a, b;
    openStation(a);
    openStation(b);
    ASSERT_EQ(a.tryLock("RTFabcdefghijklmnoXYZ"), LockFile::Result::Taken);
    EXPECT_EQ(b.tryLock("RTFabcdefghijklmnoUVW"), LockFile::Result::Conflict);
    // Differs from a's key only in the case of the first three bytes, so it is a different key.
    EXPECT_EQ(b.tryLock("rtfabcdefghijklmnoXYZ"), LockFile::Result::Taken);
    // Unlock of a name this station does not hold is no error and frees nothing.
    EXPECT_TRUE(b.unlock("RTFabcdefghijklmno"));
    // This name is exactly a's 18-byte key, so b's earlier unlock freed nothing and a still holds
    // it.
    EXPECT_EQ(b.tryLock("RTFabcdefghijklmno"), LockFile::Result::Conflict);
}

TEST_F(LockFileTest, NewEntryGoesToTheLastFreeRecordElseIsAppended)
{
    LockFile a, other;
    openStation(a);
    openStation(other);
    // Records 1..8 carry other's live station; freeing 3 and 7 leaves two free slots, and tryLock
    // picks the last one, 7.
    for (int slot = 1; slot <= 8; ++slot)
        a.writeRecord(slot, "belegt" + QByteArray::number(slot), other.station());
    a.writeRecord(3, "alt3", 0);
    a.writeRecord(7, "alt7", 0);

    ASSERT_EQ(a.tryLock("neu"), LockFile::Result::Taken);
    auto recs = a.records();
    EXPECT_EQ(recs[6].name, QByteArray("neu")); // record 7
    EXPECT_EQ(recs[2].station, 0);              // record 3 still free

    ASSERT_EQ(a.tryLock("neu2"), LockFile::Result::Taken);
    // neu2 takes record 3, the only free one left; neu3 finds none and is appended as record 9.
    ASSERT_EQ(a.tryLock("neu3"), LockFile::Result::Taken); // no free record left
    recs = a.records();
    ASSERT_EQ(recs.size(), 9u);
    EXPECT_EQ(recs[2].name, QByteArray("neu2"));
    EXPECT_EQ(recs[8].name, QByteArray("neu3"));
}

TEST_F(LockFileTest, RecordsOfADeadStationCountAsFreeAndAreClearedWhenItsNumberIsReused)
{
    LockFile a;
    openStation(a);
    // No LockFile holds station 77, so these records are dead from the start.
    a.writeRecord(1, "nummer", 77); // left by a program that no longer runs
    a.writeRecord(2, "rabuch", 77);
    EXPECT_FALSE(a.stationLive(77));
    // Another station takes the name; the dead record is reused.
    LockFile b;
    openStation(b);
    // Both dead records count as free, so the last one, record 2, takes the name and overwrites
    // rabuch.
    EXPECT_EQ(b.tryLock("nummer"), LockFile::Result::Taken);
    EXPECT_EQ(b.records()[1].name, QByteArray("nummer"));
    EXPECT_EQ(b.records()[1].station, b.station());

    // A new program given number 77 does not inherit "rabuch".
    LockFile c;
    c.open(path());
    // Claiming 77 clears record 1, the one record still under 77, while b's record 2 is untouched.
    ASSERT_TRUE(c.claimStation(77));
    EXPECT_EQ(c.records()[0].station, 0);
    EXPECT_EQ(c.records()[1].station, b.station());
}

TEST_F(LockFileTest, StationNumbersAreUniqueAndInRange)
{
    LockFile a, b, c;
    openStation(a);
    openStation(b);
    EXPECT_EQ(a.station(), 1);
    EXPECT_EQ(b.station(), 2);
    c.open(path());
    // 1 is held by a; 0 and 32768 are out of range.
    EXPECT_FALSE(c.claimStation(1));
    EXPECT_FALSE(c.claimStation(0));
    EXPECT_FALSE(c.claimStation(32768));
    EXPECT_TRUE(c.claimStation(32767));
    // a counts itself through the station_ shortcut and b and c through F_OFD_GETLK, giving 3.
    EXPECT_EQ(a.liveStations(), 3);
    a.close();
    // close drops a's station byte lock, so b sees number 1 as free at once.
    EXPECT_FALSE(b.stationLive(1));
}

TEST_F(LockFileTest, MoreThan65535RecordsIsARangeError)
{
    LockFile a;
    openStation(a);
    // Grows the file to 65536 zeroed records, one more than readAll accepts.
    ASSERT_EQ(::truncate(QFile::encodeName(path()).constData(), off_t(kMaxRecords + 1) * kRecordSize), 0);
    EXPECT_THROW(a.tryLock("x"), LockError);
}

TEST_F(LockFileTest, UnopenableFileThrowsGermanText)
{
    LockFile a;
    try {
        a.open(dir.filePath("fehlt/netzlock.dat"));
        FAIL();
    } catch (const LockError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Die Sperrdatei"));
    }
}

// Two real processes on the same file.
TEST_F(LockFileTest, TwoProcessesSameNameBlocksOtherNamesDoNotKilledHolderIsFreed)
{
    {
        // The probe takes no station; closing it leaves only the file with record 0.
        LockFile probe; // creates the file before the child opens it
        probe.open(path());
    }
    const QString p = path();
    KindProzess holder([p](KindProzess &c) {
        LockFile f;
        f.open(p);
        f.claimStation();
        if (f.tryLock("rabuch") != LockFile::Result::Taken)
            return 1;
        c.send('L');
        // Blocks on the pipe so the child keeps its station and record until it is killed.
        c.receive(); // stays until killed
        return 0;
    });
    ASSERT_EQ(holder.receive(), 'L');

    LockFile a;
    openStation(a);
    EXPECT_EQ(a.tryLock("rabuch"), LockFile::Result::Conflict);
    EXPECT_EQ(a.tryLock("nummer"), LockFile::Result::Taken);

    // SIGKILL ends the child without an unlock; the system drops its locks, and that alone frees
    // its record.
    holder.kill();
    EXPECT_EQ(a.tryLock("rabuch"), LockFile::Result::Taken);
    // The dead holder's record was reused, not a new one appended.
    EXPECT_EQ(a.records().size(), 2u);
}

TEST_F(LockFileTest, HolderThatUnlocksLetsTheOtherProcessIn)
{
    LockFile a;
    openStation(a);
    ASSERT_EQ(a.tryLock("nummer"), LockFile::Result::Taken);
    const QString p = path();
    KindProzess waiter([p](KindProzess &c) {
        LockFile f;
        f.open(p);
        f.claimStation();
        if (f.tryLock("nummer") != LockFile::Result::Conflict)
            return 1;
        c.send('C');
        // Waits for the parent's unlock before the second attempt.
        c.receive();
        return f.tryLock("nummer") == LockFile::Result::Taken ? 0 : 2;
    });
    ASSERT_EQ(waiter.receive(), 'C');
    ASSERT_TRUE(a.unlock("nummer"));
    waiter.send('g');
    // 0 means the second attempt got Taken; 1 or 2 name the failing step, 99 an exception.
    EXPECT_EQ(waiter.wait(), 0);
}

TEST_F(LockFileTest, WaitForABlockedFileEndsAfterTheBound)
{
    LockFile a;
    openStation(a);
    const QString p = path();
    KindProzess blocker([p](KindProzess &c) {
        // A raw descriptor locks bytes 0..999 as a station does while scanning, without taking a
        // station number.
        const int fd = ::open(QFile::encodeName(p).constData(), O_RDWR);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0;
        fl.l_len = kHeaderLength;
        if (::fcntl(fd, F_OFD_SETLK, &fl) != 0)
            return 1;
        c.send('B');
        c.receive();
        return 0;
    });
    ASSERT_EQ(blocker.receive(), 'B');
    // tryLock and unlock each wait their own 200 ms, which gives the lower bound of 350 ms for
    // both together.
    a.setHeaderWait(200);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(a.tryLock("nummer"), LockFile::Result::Busy);
    EXPECT_FALSE(a.unlock("nummer"));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GE(ms, 350);
    EXPECT_LT(ms, 5000);
    blocker.kill();
    // Killing the blocker drops its range lock, so the header can be had again.
    EXPECT_EQ(a.tryLock("nummer"), LockFile::Result::Taken);
}
