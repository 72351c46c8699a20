/*
 * Builds and drives a non-modal progress window with eight stacked text lines, a 0..100 percent
 * bar and a cancel button; the bar and the button start hidden. Callers choose how many lines to
 * show with ZeilenEinrichten, fill them by 1-based number with SetzeZeile and end with Schliessen.
 * The cancel button and the form's own cancel both set AnzeigeAbbruch, and Schliessen clears it
 * again.
 */
#include "foundation/ui/anzeige.h"

#include "foundation/ui/delputil.h"
#include "foundation/ui/fnix_ui.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace foundation {

TAnzeige::TAnzeige(QWidget *owner) : TEntryForm(owner)
{
    setWindowTitle(QStringLiteral("Fortschrittsanzeige"));
    // No border icons, single border, always on top.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    for (int i = 0; i < kZeilen; ++i) {
        labels_[i] = new QLabel(this);
        labels_[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        // Each row sits 28 pixels below the one before: row 0 at y 4, row 7 at y 200, each 24 high
        // and 380 wide.
        labels_[i]->setGeometry(10, 4 + i * kZeilenHoehe, kBreite - 20, kZeilenHoehe - 4);
    }
    meter_ = new QProgressBar(this);
    meter_->setObjectName(QStringLiteral("OvcMeter"));
    meter_->setRange(0, 100);
    meter_->setTextVisible(true);
    meter_->setGeometry(10, 10, kMeterBreite, kMeterHoehe);
    meter_->hide();
    button_ = new QPushButton(QStringLiteral("&Abbruch"), this);
    button_->setObjectName(QStringLiteral("Button1"));
    button_->setAutoDefault(false);
    button_->hide();
    connect(button_, &QPushButton::clicked, this, &TAnzeige::Button1Click);
}

void TAnzeige::ZeilenEinrichten(std::uint8_t N)
{
    // N above eight is clamped: N 3 clears and shows rows 0..2 and hides rows 3..7, and N 0 hides
    // all of them.
    const int n = std::min<int>(N, kZeilen);
    for (int i = 0; i < kZeilen; ++i) {
        if (i < n) {
            labels_[i]->clear();
            labels_[i]->show();
        } else {
            labels_[i]->hide();
        }
    }
}

void TAnzeige::SetzeZeile(std::uint8_t N, const QString &S)
{
    // Numbers are 1-based; 0 and anything above 8 are ignored.
    if (N >= 1 && N <= kZeilen)
        labels_[N - 1]->setText(S);
}

void TAnzeige::Schliessen()
{
    button_->hide();
    // Clears the cancel request so the next run does not start out cancelled.
    AnzeigeAbbruch = false;
    for (QLabel *l : labels_)
        l->hide();
    hide();
}

void TAnzeige::Button1Click()
{
    AnzeigeAbbruch = true;
    // The button stays disabled after the first click, so further clicks have no effect.
    button_->setEnabled(false);
}

void TAnzeige::Cancel(QObject *Sender)
{
    AnzeigeAbbruch = true;
    TEntryForm::Cancel(Sender);
}

void TAnzeige::changeEvent(QEvent *e)
{
    TEntryForm::changeEvent(e);
    // Minimising the progress window minimises the whole program.
    if (e->type() == QEvent::WindowStateChange && isMinimized() && hauptform)
        hauptform->showMinimized();
}

} // namespace foundation
