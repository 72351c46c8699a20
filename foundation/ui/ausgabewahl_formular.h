#pragma once
// TDWAHL: "Ausgabe auf ..." for forms. A list of the forms 2..10 (form 1
// is the list form and never offered) with the printer of the chosen form,
// and the device: screen, printer, preview or file, the queue in DOS print.
// The caller binds 102 (printer name), 103..106 and 108; the list sets the
// engine's `formularwahl` and `zorviwahl` directly.

#include "foundation/ausgabe.h"
#include "foundation/ui/ausgabewahl.h"
#include "foundation/ui/entryform.h"

class QLabel;
class QListWidget;

namespace foundation {

class TDWAHL : public TEntryForm {
    Q_OBJECT
public:
    TDWAHL(QWidget *owner, Ausgabe3 &engine, bool vorgabe_bildschirm);

    void SetupWindow() override;
    void Ende(QObject *Sender) override;

    void listeGeklickt(int eintrag);
    void listeDoppelklick(int eintrag);

    DruckerwahlParameterFn druckerwahl_parameter;
    // The printer name shown in Feld102 (capacity 20).
    QByteArray druckername;

    QLabel *Label1, *Label2;
    QListWidget *ListBox1;
    TOvcPictureField *Feld102;
    TRadioButton *RadioButton1, *RadioButton2, *RadioButton3, *RadioButton4;
    TButton *Button1, *Button2, *Button3;
    TCheckBox *CheckBox1;

private:
    void waehle(int eintrag);

    Ausgabe3 &a_;
    bool vorgabeBildschirm_;
};

} // namespace foundation
