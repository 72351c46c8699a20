#pragma once
// TDWAHLLIS: "Ausgabe auf ..." for lists. Screen or one of the printer
// records (1..7, 8 = file), the queue in DOS print, the printer set-up and,
// when wanted, the number of copies. The caller binds 101 (screen), 102
// (printer), 104 (queue) and, with copies, 107; the list LB (103) sets the
// engine's `zorviwahl` directly.

#include "foundation/ausgabe.h"
#include "foundation/ui/ausgabewahl.h"
#include "foundation/ui/entryform.h"

class QComboBox;
class QFrame;
class QLabel;

namespace foundation {

class TDWAHLLIS : public TEntryForm {
    Q_OBJECT
public:
    // `vorgabe_bildschirm`: the screen is preset (LB, queue and copies start
    // disabled).
    TDWAHLLIS(QWidget *owner, Ausgabe3 &engine, const QByteArray &titel, bool mitKopien,
              bool vorgabe_bildschirm);

    void SetupWindow() override;
    void Ende(QObject *Sender) override;

    // The handlers of the controls (also run by tests).
    void bildschirmGeklickt();
    void druckerGeklickt();
    void listeGeklickt(int eintrag);
    void einrichtungGeklickt();

    DruckereinrichtungFn druckereinrichtung;

    TMemo *Memo1;
    QFrame *PanelBildschirm, *PanelDrucker;
    TRadioButton *RadioButton3, *RadioButton2;
    TComboBox *LB;
    TCheckBox *CheckBox1;
    TButton *Button3, *Button1, *Button2;
    QLabel *Label1;
    TOvcPictureField *OvcPictureField1;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void FormActivate();
    void queueUndEinrichtung();

    Ausgabe3 &a_;
    QByteArray titel_;   // capacity 255
    bool mitKopien_;
    bool vorgabeBildschirm_;
    bool ersteAktivierung_ = true;
};

} // namespace foundation
