/*
 * Runs a reentrant message pump for long work on the main thread. NachrichtenVerarbeiten installs
 * an application-wide EingabeSperre filter for the outermost call only, processes pending events
 * and removes the filter again. Fwrite pumps after showing its text, and ESCPressed pumps before
 * it reads and clears the Escape flag that the filter sets.
 */
#include "foundation/ui/tpkern.h"

#include "foundation/ui/delputil.h"
#include "foundation/ui/anzeige.h"
#include "foundation/ui/fnix_panel.h"
#include "foundation/ui/fnix_ui.h"
#include "foundation/ui/tpkern_intern.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>

namespace foundation {
namespace {

// Set by the filter and cleared only by ESCPressed.
bool gEscGedrueckt = false;

bool istEingabe(QEvent::Type t)
{
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

// Drops user input to every window but the progress window, the status panel
// and modal boxes opened while the pump runs.
class EingabeSperre : public QObject {
public:
    // The modal widget active when the pump starts; only modal boxes opened later still get input.
    EingabeSperre() : modalVorher_(QApplication::activeModalWidget()) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!istEingabe(event->type()))
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w)
            return false;
        // Escape is noted before the window check, so it counts even when the key goes to a
        // blocked window.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            escapeGesehen(static_cast<QKeyEvent *>(event));
        QWidget *fenster = w->window();
        if (fenster == AnzeigeFenster() || fenster == StatusPanel())
            return false;
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != modalVorher_ && fenster == modal)
            return false;
        return true;
    }

private:
    void escapeGesehen(QKeyEvent *k)
    {
        // The same event reaches the filter once per widget it propagates to.
        if (k == letztesEsc_)
            return;
        letztesEsc_ = k;
        gEscGedrueckt = true;
        panelEscape();
    }

    QPointer<QWidget> modalVorher_;
    QKeyEvent *letztesEsc_ = nullptr;
};

// Nesting depth of NachrichtenVerarbeiten; only depth 0 installs and removes the filter.
int gTiefe = 0;

} // namespace

void NachrichtenVerarbeiten()
{
    EingabeSperre sperre;
    // A nested call leaves the outer call's filter in place and its own sperre stays unused; the
    // outer filter is removed before its stack object is destroyed.
    if (gTiefe == 0)
        qApp->installEventFilter(&sperre);
    ++gTiefe;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --gTiefe;
    if (gTiefe == 0)
        qApp->removeEventFilter(&sperre);
}

void Fwrite(const QString &S)
{
    if (StatusPanel())
        SetInfo(S);
    else if (auto *mw = qobject_cast<QMainWindow *>(hauptform))
        mw->statusBar()->showMessage(S);
    NachrichtenVerarbeiten();
}

bool ESCPressed()
{
    // Pumping first lets Escape presses still in the queue reach the filter before the flag is
    // read.
    NachrichtenVerarbeiten();
    const bool esc = gEscGedrueckt;
    gEscGedrueckt = false;
    return esc;
}

} // namespace foundation
