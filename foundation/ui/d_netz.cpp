/*
 * Waiting dialog for a network lock conflict. A timer calls the Pruefung check repeatedly until it
 * reports the resource free, the wait limit passes or the user cancels. netz_konfliktdialog runs
 * it modally and, once the dialog is gone, rethrows any exception the check raised.
 */
#include "foundation/ui/d_netz.h"

#include "foundation/netzwerk.h"
#include "foundation/ui/fnix_ui.h"

#include <QLabel>
#include <QTimer>

namespace foundation {

TNETZ::TNETZ(QWidget *owner) : TEntryForm(owner)
{
    setWindowTitle(konfliktTitel());
    setFixedSize(369, 153);
    // One paragraph; the label wraps it.
    QString text = konfliktText();
    text.replace(u'\n', u' ');
    Text = new QLabel(text, this);
    setTag(Text, 101);
    Text->setWordWrap(true);
    Text->setGeometry(8, 8, 353, 96);
    Button1 = new TButton(QStringLiteral("&Abbrechen"), 1, this);
    Button1->setGeometry(140, 116, 89, 25);
    Timer1 = new QTimer(this);
    // The interval is at least 1 ms, even if the setting is 0 or negative.
    Timer1->setInterval(qMax(1, lock_pruefintervall_ms));
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(Timer1); });
}

void TNETZ::showEvent(QShowEvent *e)
{
    TEntryForm::showEvent(e);
    // The wait limit counts from the first show; showing the dialog again does not restart it.
    if (!wartezeit_.isValid())
        wartezeit_.start();
    Timer1->start();
}

void TNETZ::hideEvent(QHideEvent *e)
{
    Timer1->stop();
    TEntryForm::hideEvent(e);
}

// The only button carries tag 1 but stands for cancel, so OK cancels.
void TNETZ::OK(QObject *Sender) { Cancel(Sender); }

void TNETZ::Timer1Timer(QObject *)
{
    // A check that takes longer than the interval is not entered twice.
    if (laeuft_ || FGeschlossen)
        return;
    laeuft_ = true;
    bool frei = false;
    try {
        // An unset check counts as not free, which leaves only the time limit and the button to
        // end the wait.
        frei = Pruefung && Pruefung();
    } catch (...) {
        // The exception is kept and the dialog cancelled, so that nothing is thrown out of the
        // timer slot into Qt's event loop.
        fehler_ = std::current_exception();
        laeuft_ = false;
        Cancel(nullptr);
        return;
    }
    laeuft_ = false;
    if (frei) {
        FGeschlossen = true;
        done(QDialog::Accepted);
        FErgebnis = true;
    } else if (wartezeit_.isValid() && wartezeit_.elapsed() >= lock_wartezeit_max_ms) {
        Cancel(nullptr);
    }
}

bool netz_konfliktdialog(const std::function<bool()> &pruefung)
{
    auto *dialog = new TNETZ(hauptform);
    dialog->Pruefung = pruefung;
    std::int16_t status = 0;
    // ExecuteNoFree leaves the dialog alive, so its stored exception can be read before it is
    // deleted.
    const bool ok = dialog->ExecuteNoFree(status);
    const std::exception_ptr fehler = dialog->fehler();
    delete dialog;
    if (fehler)
        std::rethrow_exception(fehler);
    return ok;
}

} // namespace foundation
