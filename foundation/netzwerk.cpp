/*
 * Keeps this process's one open shared lock file and builds named locks on it. lock() makes one
 * attempt through versuche_lock; on a conflict it either only reports (lock_melden) or runs the
 * conflict dialog, which repeats the same attempt until it succeeds, the user aborts or the wait
 * bound passes. lockZwang uses the same retry loop without a dialog or abort. The attempt reads
 * and writes the header's inline globals lock_name, lock_ok and lock_konflikt, so lock_name must
 * be set before each attempt. Until NetzwerkInit succeeds, lock and unlock return true without
 * touching any file.
 */
#include "foundation/netzwerk.h"

#include "foundation/hdinit.h"
#include "foundation/ui.h"
#include "platform/lock/lockfile.h"
#include "platform/sys/hostinfo.h"
#include "platform/sys/sys.h"
#include "platform/text/codepage.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <memory>

namespace foundation {

namespace {

// Owned lock file, null before NetzwerkInit, after NetzwerkEnde or after a failed init; the
// station queries fall back to 0 or an empty path while it is null.
std::unique_ptr<platform::lock::LockFile> sperrdatei;
// An empty function here means lock() falls back to standardKonfliktDialog.
KonfliktDialog konfliktDialog;

QString textOf(const std::exception &e) { return QString::fromUtf8(e.what()); }

// Waits in slices so that the window stays responsive, retrying at each
// interval. Ends when `pruefung` succeeds, the user aborts (when asked to
// look) or the bound passes.
bool warte(const std::function<bool()> &pruefung, bool abbrechbar)
{
    // The bound covers all intervals together: with 500 ms per interval and 300000 ms in all,
    // there are at most about 600 checks.
    QDeadlineTimer ende(lock_wartezeit_max_ms);
    for (;;) {
        QElapsedTimer intervall;
        intervall.start();
        // The check runs only after a full interval, because the caller has already made one
        // attempt just before waiting.
        while (intervall.elapsed() < lock_pruefintervall_ms) {
            ui().pump();
            if (abbrechbar && ui().progressAborted())
                return false;
            if (ende.hasExpired())
                return false;
            // Sleep slice is a 25th of the interval, clamped to 1..20 ms: with 500 ms that is 20
            // ms, so the window is pumped about 25 times per interval.
            QThread::msleep(qBound(1, lock_pruefintervall_ms / 25, 20));
        }
        if (pruefung())
            return true;
    }
}

bool standardKonfliktDialog(const std::function<bool()> &pruefung)
{
    // konfliktText has three lines, one for each of the three progress lines (numbered from 1).
    ui().progressOpen(konfliktTitel(), 3);
    const QStringList zeilen = konfliktText().split(u'\n');
    for (int i = 0; i < zeilen.size(); ++i)
        ui().progressLine(i + 1, zeilen[i]);
    bool ok = false;
    try {
        ok = warte(pruefung, true);
    } catch (...) {
        ui().progressClose();
        throw;
    }
    ui().progressClose();
    return ok;
}

// Names given as text are stored in the ANSI code page.
QByteArray schluessel(const QString &name)
{
    // The name is cut to kNameLength characters before encoding, so the single-byte Windows-1252
    // key has at most that many bytes.
    return platform::text::encode(platform::text::CodePage::Windows1252, QStringView(name).left(platform::lock::kNameLength));
}

} // namespace

QString konfliktTitel() { return QStringLiteral("Netzwerk-Konflikt"); }

QString konfliktText()
{
    return QStringLiteral("Der gewünschte Datensatz bzw. die gewünschte Funktion wird derzeit\n"
                          "durch einen anderen Netzwerk-Benutzer blockiert.\n"
                          "Warten Sie, bis diese Meldung verschwindet oder drücken Sie Abbruch!");
}

void setKonfliktDialog(KonfliktDialog dialog) { konfliktDialog = std::move(dialog); }

bool NetzwerkInit(const QString &verzeichnis)
{
    // Any earlier file is closed first, releasing its locks; if the new open fails, networking
    // stays off.
    NetzwerkEnde();
    auto datei = std::make_unique<platform::lock::LockFile>();
    try {
        datei->open(QDir(verzeichnis).filePath(QString::fromLatin1(kSperrdateiName)));
        datei->claimStation();
    } catch (const std::exception &e) {
        ui().message(konfliktTitel(), textOf(e), MessageKind::Error);
        return false;
    }
    // The file is kept only after both open and claimStation succeeded; on failure the unique_ptr
    // deletes it and sperrdatei stays null.
    sperrdatei = std::move(datei);
    netz_aktiv = true;
    return true;
}

bool NetzwerkInit() { return NetzwerkInit(konfPfad(2)); }

void NetzwerkEnde()
{
    netz_aktiv = false;
    sperrdatei.reset();
}

std::uint16_t netz_station() { return sperrdatei ? sperrdatei->station() : 0; }

int netz_stationen() { return sperrdatei ? sperrdatei->liveStations() : 0; }

QString netz_sperrdatei() { return sperrdatei ? sperrdatei->path() : QString(); }

void versuche_lock()
{
    // Start values mean "not held, held elsewhere"; they stay when there is no file or the attempt
    // gives any result other than the two below.
    lock_ok = false;
    lock_konflikt = true;
    if (!sperrdatei)
        return;
    using R = platform::lock::LockFile::Result;
    const R r = sperrdatei->tryLock(lock_name);
    // A file blocked for the whole wait leaves the start values.
    if (r == R::Taken || r == R::AlreadyHeld) {
        lock_ok = true;
        lock_konflikt = false;
    }
}

bool lock(const QByteArray &name)
{
    lock_konflikt = false;
    if (!netz_aktiv) {
        lock_e = 0;
        return true;
    }
    lock_e = 1; // stays when an error of the lock file escapes
    // versuche_lock and the retry lambda read the name from this global, not from a parameter.
    lock_name = platform::lock::lockKey(name);
    versuche_lock();
    // In report-only mode only the single attempt counts: no dialog and no retry.
    if (lock_melden) {
        lock_ergebnis = lock_ok;
    } else if (!lock_ok) {
        const auto pruefung = [] {
            versuche_lock();
            return lock_ok;
        };
        // The dialog's result replaces the outcome of the first attempt.
        lock_ok = konfliktDialog ? konfliktDialog(pruefung) : standardKonfliktDialog(pruefung);
    }
    lock_e = lock_ok ? 0 : 1;
    return lock_ok;
}

bool lock(const QString &name) { return lock(schluessel(name)); }
bool lock(const char *name) { return lock(QByteArray(name)); }

bool unlock(const QByteArray &name)
{
    // While networking is off the call counts as success, so the usual lock/change/unlock pattern
    // runs unchanged without a network.
    if (!netz_aktiv || !sperrdatei)
        return true;
    return sperrdatei->unlock(name);
}

bool unlock(const QString &name) { return unlock(schluessel(name)); }
bool unlock(const char *name) { return unlock(QByteArray(name)); }

// Unlike lock() it ignores lock_melden and passes abbrechbar false to warte, so only success or
// the wait bound ends the wait.
bool lockZwang(const QByteArray &name)
{
    lock_konflikt = false;
    if (!netz_aktiv) {
        lock_e = 0;
        return true;
    }
    lock_e = 1;
    lock_name = platform::lock::lockKey(name);
    versuche_lock();
    if (!lock_ok)
        lock_ok = warte(
            [] {
                versuche_lock();
                return lock_ok;
            },
            false);
    lock_e = lock_ok ? 0 : 1;
    return lock_ok;
}

QString GetComputerName2() { return platform::sys::hostName(); }

QString GetClientName() { return platform::sys::hostinfo::clientname(); }

QString ermittle_anwendername()
{
    const QString name = platform::sys::userName();
    return name.isEmpty() ? QStringLiteral("Anwender") : name;
}

} // namespace foundation
