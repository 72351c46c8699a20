#pragma once
// TNETZ: the window "Netzwerk-Konflikt" shown while another station holds a
// lock. Every lock_pruefintervall_ms its timer runs `Pruefung`; the window
// closes by itself with true as soon as that returns true. "&Abbrechen",
// Escape, the close box and the end of the wait bound (lock_wartezeit_max_ms)
// close it with false: the lock is then not held.

#include "foundation/ui/entryform.h"

#include <QElapsedTimer>

#include <exception>
#include <functional>

class QLabel;
class QTimer;

namespace foundation {

class TNETZ : public TEntryForm {
    Q_OBJECT
public:
    explicit TNETZ(QWidget *owner = nullptr);

    // One round of the timer: runs Pruefung; closes with true when it
    // returned true, with false once the wait bound has passed.
    void Timer1Timer(QObject *Sender);

    // The button (tag 1) cancels: the result is false.
    void OK(QObject *Sender) override;

    // An error thrown by Pruefung; it closed the window.
    std::exception_ptr fehler() const { return fehler_; }

    QLabel *Text;
    TButton *Button1;
    QTimer *Timer1;
    std::function<bool()> Pruefung;

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    QElapsedTimer wartezeit_;
    bool laeuft_ = false;
    std::exception_ptr fehler_;
};

// Runs TNETZ modally over the main window (hauptform) with `pruefung`; true
// when the check succeeded, false when cancelled or the wait bound passed.
// An error thrown by the check is thrown again after the window closed.
bool netz_konfliktdialog(const std::function<bool()> &pruefung);

} // namespace foundation
