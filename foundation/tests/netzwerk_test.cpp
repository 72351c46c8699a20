/*
 * Tests the station locking of foundation/netzwerk against real child processes that hold names in
 * the same lock file. The fixture resets the lock globals, opens the network in a temporary folder
 * and closes it after each test. halter() starts a process that takes a name and waits for its 'L'
 * before returning, so the conflict exists before the test calls lock(). RecordingUi captures
 * every dialog event, so tests can check that nothing was shown or which progress events came.
 */
#include "foundation/netzwerk.h"

#include "foundation/ui.h"
#include "platform/lock/lockfile.h"
#include "platform/lock/tests/kindprozess.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

using namespace foundation;
using platform::lock::LockFile;

namespace {

class NetzwerkTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingUi rec;
    ScopedUi scoped{rec};

    void SetUp() override
    {
        // These globals survive between tests, so each test starts in dialog mode with a 500 ms
        // check interval and a five-minute maximum wait.
        lock_melden = false;
        lock_pruefintervall_ms = 500;
        lock_wartezeit_max_ms = 5 * 60 * 1000;
        // Removes any conflict dialog that a previous test installed.
        setKonfliktDialog({});
        ASSERT_TRUE(NetzwerkInit(dir.path()));
    }
    void TearDown() override { NetzwerkEnde(); }

    QString datei() const { return dir.filePath(kSperrdateiName); }

    // Another station (a real process) that takes `name`, reports 'L' and
    // frees it after `haltenMs` (never for -1).
    std::unique_ptr<KindProzess> halter(const QByteArray &name, int haltenMs = -1)
    {
        const QString p = datei();
        auto kind = std::make_unique<KindProzess>([=](KindProzess &c) {
            LockFile f;
            f.open(p);
            f.claimStation();
            if (f.tryLock(name) != LockFile::Result::Taken)
                return 1;
            c.send('L');
            // With -1 the child keeps the name while it blocks in receive().
            if (haltenMs < 0) {
                c.receive();
                return 0;
            }
            // Otherwise it frees the name after haltenMs and still waits in receive(), so the
            // process stays alive while the test runs.
            QThread::msleep(haltenMs);
            f.unlock(name);
            c.receive();
            return 0;
        });
        // Waiting for 'L' guarantees the name is held elsewhere before the caller tries to lock
        // it.
        EXPECT_EQ(kind->receive(), 'L');
        return kind;
    }

    // A caller that follows the pattern lock / test / change / unlock.
    int buchungen = 0;
    bool bucheNummer()
    {
        lock("nummer");
        // lock_e is 0 only when the lock was obtained; any other value means the booking must not
        // happen.
        if (lock_e != 0)
            return false;
        ++buchungen;
        unlock("nummer");
        return true;
    }
};

} // namespace

TEST(NetzwerkAus, LockAndUnlockReturnAtOnceAndShowNothing)
{
    RecordingUi rec;
    ScopedUi scoped(rec);
    // Makes sure the network is off; lock_e is preset to 7 to show that lock() resets it even
    // then.
    NetzwerkEnde();
    lock_e = 7;
    EXPECT_TRUE(lock("nummer"));
    EXPECT_EQ(lock_e, 0);
    EXPECT_TRUE(unlock("nummer"));
    EXPECT_TRUE(lockZwang("artikel"));
    EXPECT_TRUE(rec.events.isEmpty());
    EXPECT_EQ(netz_station(), 0);
}

TEST(NetzwerkAus, InitOnAMissingFolderFailsWithAMessageAndStaysOff)
{
    RecordingUi rec;
    ScopedUi scoped(rec);
    QTemporaryDir dir;
    EXPECT_FALSE(NetzwerkInit(dir.filePath("fehlt")));
    EXPECT_FALSE(netz_aktiv);
    ASSERT_EQ(rec.events.size(), 1);
    EXPECT_TRUE(rec.events[0].startsWith("message|Netzwerk-Konflikt|Die Sperrdatei"));
}

TEST_F(NetzwerkTest, InitTakesAStationAndCreatesTheFile)
{
    EXPECT_TRUE(netz_aktiv);
    EXPECT_GE(netz_station(), 1);
    EXPECT_EQ(netz_stationen(), 1);
    EXPECT_TRUE(QFileInfo::exists(datei()));
    EXPECT_EQ(netz_sperrdatei(), datei());
}

TEST_F(NetzwerkTest, RelockOfAHeldNameNeedsOneUnlock)
{
    EXPECT_TRUE(lock("rabuch"));
    EXPECT_TRUE(lock(QString("rabuch")));
    EXPECT_EQ(lock_e, 0);
    EXPECT_TRUE(unlock("rabuch"));
    // Free for another process now.
    const QString p = datei();
    // The child exits with 0 only if it can take the name, which proves that one unlock freed both
    // locks.
    KindProzess kind([p](KindProzess &) {
        LockFile f;
        f.open(p);
        f.claimStation();
        return f.tryLock("rabuch") == LockFile::Result::Taken ? 0 : 1;
    });
    EXPECT_EQ(kind.wait(), 0);
    EXPECT_TRUE(rec.events.isEmpty());
}

TEST_F(NetzwerkTest, CancelledConflictLeavesTheLockNotHeldAndTheCallerRefuses)
{
    auto kind = halter("nummer");
    rec.aborted = true; // the user presses "Abbruch" at once
    EXPECT_FALSE(bucheNummer());
    EXPECT_EQ(buchungen, 0);
    EXPECT_EQ(lock_e, 1);
    EXPECT_FALSE(lock_ok);
    EXPECT_TRUE(lock_konflikt);
    ASSERT_GE(rec.events.size(), 2);
    EXPECT_EQ(rec.events.first(), "progressOpen|Netzwerk-Konflikt|3");
    EXPECT_EQ(rec.events.last(), "close");
    // No entry of this station was written.
    LockFile probe;
    probe.open(datei());
    // Scans every record in the lock file to confirm that the cancelled wait left no entry for
    // this station.
    for (const auto &r : probe.records())
        EXPECT_NE(r.station, netz_station());
}

TEST_F(NetzwerkTest, ConflictThatEndsWithinTheIntervalClosesTheDialogByItself)
{
    auto kind = halter("nummer", 200);
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(bucheNummer());
    EXPECT_EQ(buchungen, 1);
    // The 200 ms hold ends long before the 3 s bound, so the dialog closes once a check finds the
    // name free; pumps shows that events were processed during the wait.
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_GT(rec.pumps, 0);
    EXPECT_EQ(rec.events.first(), "progressOpen|Netzwerk-Konflikt|3");
    EXPECT_EQ(rec.events.last(), "close");
}

TEST_F(NetzwerkTest, DifferentNamesDoNotConflict)
{
    auto kind = halter("nummer");
    EXPECT_TRUE(lock("rabuch"));
    EXPECT_TRUE(rec.events.isEmpty());
}

TEST_F(NetzwerkTest, WaitForANameHeldElsewhereIsBounded)
{
    auto kind = halter("nummer");
    // With a 50 ms interval and a 300 ms limit, lock() gives up after at least 300 ms and sets
    // lock_e to 1.
    lock_pruefintervall_ms = 50;
    lock_wartezeit_max_ms = 300;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(lock("nummer"));
    EXPECT_GE(t.elapsed(), 300);
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(lock_e, 1);
}

TEST_F(NetzwerkTest, ReportOnlyModeShowsNoDialog)
{
    auto kind = halter("nummer");
    // In report mode a held name fails at once with lock_ergebnis false and no dialog, while a
    // free name still succeeds.
    lock_melden = true;
    EXPECT_FALSE(lock("nummer"));
    EXPECT_FALSE(lock_ergebnis);
    EXPECT_EQ(lock_e, 1);
    EXPECT_TRUE(lock("rabuch"));
    EXPECT_TRUE(lock_ergebnis);
    EXPECT_TRUE(rec.events.isEmpty());
}

TEST_F(NetzwerkTest, LockZwangWaitsSilentlyForTheName)
{
    auto kind = halter("artikel4711", 200);
    lock_pruefintervall_ms = 50;
    EXPECT_TRUE(lockZwang("artikel4711"));
    EXPECT_EQ(lock_e, 0);
    EXPECT_TRUE(rec.events.isEmpty());
}

TEST_F(NetzwerkTest, InstalledConflictDialogIsUsed)
{
    auto kind = halter("nummer", 100);
    int aufrufe = 0;
    // The installed dialog polls pruefung up to 100 times, 20 ms apart (about 2 s), and returns
    // true as soon as the name is free after the 100 ms hold.
    setKonfliktDialog([&](const std::function<bool()> &pruefung) {
        ++aufrufe;
        for (int i = 0; i < 100; ++i) {
            if (pruefung())
                return true;
            QThread::msleep(20);
        }
        return false;
    });
    EXPECT_TRUE(lock("nummer"));
    EXPECT_EQ(aufrufe, 1);
    EXPECT_TRUE(rec.events.isEmpty());
}

TEST(NetzwerkNamen, UserAndComputerNames)
{
    EXPECT_FALSE(ermittle_anwendername().isEmpty());
    // GetClientName reads CLIENTNAME from the environment and is empty once the variable is unset.
    qputenv("CLIENTNAME", "THIN07");
    EXPECT_EQ(GetClientName(), QString("THIN07"));
    qunsetenv("CLIENTNAME");
    EXPECT_TRUE(GetClientName().isEmpty());
}
