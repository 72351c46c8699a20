#pragma once
// Keeps the computer from going to standby while a program runs. On Linux
// this is a "sleep" inhibitor of systemd-logind, held by a systemd-inhibit
// child process that lives as long as its standard input stays open: when
// the program ends (or dies) the pipe closes and the inhibitor goes with it.
// Without logind (or without systemd-inhibit) nothing happens. The user is
// not told when a standby is refused: logind does not ask the program.

#include <QString>

#include <memory>

class QProcess;

namespace platform::sys {

class StandbySperre {
public:
    StandbySperre();
    ~StandbySperre();
    StandbySperre(const StandbySperre &) = delete;
    StandbySperre &operator=(const StandbySperre &) = delete;

    // Takes the inhibitor; true when it is held. `wer` names the program,
    // `warum` is the text logind shows.
    bool sperren(const QString &wer, const QString &warum);
    void freigeben();
    bool aktiv() const;

    // Tests: another program in place of systemd-inhibit, and whether a
    // running logind is required.
    void setProgramm(const QString &programm, bool logindNoetig);

private:
    std::unique_ptr<QProcess> prozess_;
    QString programm_;
    bool logindNoetig_ = true;
};

} // namespace platform::sys
