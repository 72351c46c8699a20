/*
 * Holds a standby lock as a child process: sperren starts systemd-inhibit running "cat", and
 * freigeben closes its input and waits for it to end. The destructor calls freigeben, so the lock
 * ends with the object. setProgramm must come before sperren to take effect.
 */
#include "platform/sys/standby.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace platform::sys {

// Searched on PATH once; when it is not found the path is empty and sperren returns false.
StandbySperre::StandbySperre() : programm_(QStandardPaths::findExecutable(QStringLiteral("systemd-inhibit"))) {}

StandbySperre::~StandbySperre() { freigeben(); }

void StandbySperre::setProgramm(const QString &programm, bool logindNoetig)
{
    programm_ = programm;
    logindNoetig_ = logindNoetig;
}

bool StandbySperre::sperren(const QString &wer, const QString &warum)
{
    // A lock that is still held is kept, not started twice.
    if (aktiv())
        return true;
    // logind runs only where systemd booted the machine.
    if (programm_.isEmpty() || (logindNoetig_ && !QFileInfo::exists(QStringLiteral("/run/systemd/system"))))
        return false;
    prozess_ = std::make_unique<QProcess>();
    // Errors go to this program's stderr, and standard output is discarded.
    prozess_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    prozess_->setStandardOutputFile(QProcess::nullDevice());
    // "cat" holds the inhibitor until its input (our pipe) closes.
    prozess_->start(programm_, {QStringLiteral("--what=sleep"), QStringLiteral("--mode=block"),
                                QStringLiteral("--who=") + wer, QStringLiteral("--why=") + warum,
                                QStringLiteral("cat")});
    if (!prozess_->waitForStarted(2000)) {
        prozess_.reset();
        return false;
    }
    // A refused inhibitor makes systemd-inhibit end at once.
    if (prozess_->waitForFinished(200)) {
        prozess_.reset();
        return false;
    }
    return true;
}

void StandbySperre::freigeben()
{
    if (!prozess_)
        return;
    // Closing the pipe ends "cat" and with it the lock. A child that is still running after one
    // second is killed.
    prozess_->closeWriteChannel();
    if (!prozess_->waitForFinished(1000)) {
        prozess_->kill();
        prozess_->waitForFinished(1000);
    }
    prozess_.reset();
}

// Checks the running state, so a child that has died since reads as inactive, and the next sperren
// starts a new one.
bool StandbySperre::aktiv() const { return prozess_ && prozess_->state() == QProcess::Running; }

} // namespace platform::sys
