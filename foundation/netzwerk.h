#pragma once
// Module netzwerk: named locks in the installation's shared lock file.
//
// Every change of a shared record follows the pattern
//     if (!lock("nummer")) { own error; return; }   // or test lock_e
//     ... change ...
//     unlock("nummer");
// Only the first 18 characters of a name count, case-sensitive.
//
// When another station holds the name, the conflict dialog "Netzwerk-Konflikt"
// retries every 500 ms and closes by itself once the lock is taken. When the
// user cancels it (or the wait bound passes) the lock is NOT held: lock()
// returns false and lock_e stays 1, and the caller must refuse its change.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace foundation {

// Networking is on (set by NetzwerkInit); while off, lock and unlock return at once.
inline bool netz_aktiv = false;
// The name of the current attempt (its first 18 characters).
inline QByteArray lock_name;
// Outcome of the last attempt, and whether another station held the name.
inline bool lock_ok = false;
inline bool lock_konflikt = false;
// Report-only mode: lock() shows no dialog and leaves the outcome in lock_ergebnis.
inline bool lock_melden = false;
inline bool lock_ergebnis = false;
// After lock(): 0 the lock is held (or networking is off), 1 it is not.
inline int lock_e = 0;
// Network type number for the information report (0: none).
inline int netz_typ = 0;

// Retry interval of the conflict dialog and the longest wait for a name held
// elsewhere, in milliseconds (a wait is always bounded).
inline int lock_pruefintervall_ms = 500;
inline int lock_wartezeit_max_ms = 5 * 60 * 1000;

// The lock file's name inside the shared data directory.
inline constexpr const char *kSperrdateiName = "netzlock.dat";

// Opens (creates) the lock file in `verzeichnis` (the shared data directory,
// konf[2]), takes a free station number and switches networking on. On
// failure shows why (German) and returns false with networking off: the
// program must then not change shared data.
bool NetzwerkInit(const QString &verzeichnis);
// The same in the master-data directory konf[2] of "konf.dat".
bool NetzwerkInit();
// Closes the lock file; every lock of this program is gone with it.
void NetzwerkEnde();

// This program's station number (1..32767; 0 while networking is off), the
// number of running stations and the lock file's path.
std::uint16_t netz_station();
int netz_stationen();
QString netz_sperrdatei();

// One attempt on lock_name; sets lock_ok and lock_konflikt. Errors of the
// lock file throw std::runtime_error with a German text.
void versuche_lock();

// Takes the lock of the first 18 characters of name for this station; true
// when it is held. Sets lock_e (0 held, 1 not). See the header comment.
bool lock(const QByteArray &name);
bool lock(const QString &name);
bool lock(const char *name);
// Frees this station's lock of the name (nothing held is no error). False
// when the lock file stayed blocked for the whole wait.
bool unlock(const QByteArray &name);
bool unlock(const QString &name);
bool unlock(const char *name);
// Takes the lock without asking: waits silently (retrying) up to the wait
// bound. Sets lock_e like lock().
bool lockZwang(const QByteArray &name);

// The computer's name, the remote-desktop client's name (CLIENTNAME, empty
// when not set) and the user name ("Anwender" when it cannot be determined).
QString GetComputerName2();
QString GetClientName();
QString ermittle_anwendername();

// The conflict dialog: shows "Netzwerk-Konflikt" and runs `pruefung` every
// lock_pruefintervall_ms until it returns true (result true) or the user
// cancels or the wait bound passes (result false). The default runs the
// Ui's progress window; the Qt program may install its own window.
using KonfliktDialog = std::function<bool(const std::function<bool()> &pruefung)>;
void setKonfliktDialog(KonfliktDialog dialog);

// The dialog's caption and text.
QString konfliktTitel();
QString konfliktText();

} // namespace foundation
