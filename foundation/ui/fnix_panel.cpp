/*
 * Keeps one status panel window in the guarded pointer gPanel. It is created by the first PanelOn,
 * owned by the main window, and reused until PanelOff deletes it, after which the pointer reads
 * null again. PanelOn, SetInfo and ESCPanel pump pending events, so text appears during a long run
 * and an Escape typed meanwhile reaches keyPressEvent before esc is read.
 */
#include "foundation/ui/fnix_panel.h"

#include "foundation/ui/fnix_ui.h"
#include "foundation/ui/tpkern.h"
#include "foundation/ui/tpkern_intern.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace foundation {
namespace {

class Panel : public QWidget {
public:
    explicit Panel(QWidget *owner)
        : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    {
        auto *l = new QVBoxLayout(this);
        titel = new QLabel(this);
        info = new QLabel(this);
        info->setMinimumWidth(240);
        l->addWidget(titel);
        l->addWidget(info);
    }
    QLabel *titel;
    QLabel *info;
    bool esc = false;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Escape)
            esc = true;
        QWidget::keyPressEvent(e);
    }
};

QPointer<Panel> gPanel;

} // namespace

void panelEscape()
{
    if (gPanel)
        gPanel->esc = true;
}

void PanelOn(const QString &Titel)
{
    if (!gPanel)
        gPanel = new Panel(hauptform);
    // Each PanelOn starts without a pending stop request, also when the panel is reused.
    gPanel->esc = false;
    gPanel->setWindowTitle(Titel);
    gPanel->titel->setText(Titel);
    gPanel->info->clear();
    gPanel->adjustSize();
    gPanel->show();
    NachrichtenVerarbeiten();
}

void SetInfo(const QString &S)
{
    if (!gPanel)
        return;
    gPanel->info->setText(S);
    gPanel->info->repaint();
    NachrichtenVerarbeiten();
}

void PanelOff()
{
    // With no panel this deletes null and does nothing; otherwise the QPointer clears itself.
    delete gPanel.data();
}

void ESCPanel(bool &Abbruch)
{
    NachrichtenVerarbeiten();
    if (gPanel && gPanel->esc)
        Abbruch = true;
}

QWidget *StatusPanel() { return gPanel.data(); }

} // namespace foundation
