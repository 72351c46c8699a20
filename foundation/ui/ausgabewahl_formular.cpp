/*
 * Device dialog for form output. The list holds forms 2 to 10, and its row picks the engine's form
 * and, from that form, its printer record; the name field only displays that printer. The radio
 * buttons select screen, printer, preview or file, and the queue box shows only while the printer
 * is chosen in DOS print. SetupWindow sets the defaults each time the dialog opens. Single clicks
 * update the shown name through a transfer cycle, and double clicks confirm at once.
 */
#include "foundation/ui/ausgabewahl_formular.h"

#include "foundation/druckpar.h"
#include "foundation/ui/ausgabewahl_text.h"

#include <QLabel>
#include <QListWidget>

namespace foundation {

TDWAHL::TDWAHL(QWidget *owner, Ausgabe3 &engine, bool vorgabe_bildschirm)
    : TEntryForm(owner), a_(engine), vorgabeBildschirm_(vorgabe_bildschirm)
{
    setWindowTitle(QStringLiteral("Ausgabe auf ..."));
    setFixedSize(550, 313);

    Label1 = new QLabel(QStringLiteral("Formular"), this);
    setTag(Label1, -1);
    Label1->setGeometry(8, 4, 200, 18);
    Label2 = new QLabel(QStringLiteral("Gerät"), this);
    setTag(Label2, -1);
    Label2->setGeometry(300, 4, 200, 18);

    ListBox1 = new QListWidget(this);
    setTag(ListBox1, 101);
    ListBox1->setGeometry(8, 24, 280, 240);

    Feld102 = new TOvcPictureField(PictureDataType::String, 20, this);
    setTag(Feld102, 102);
    // Read-only: the name changes only with the list choice.
    Feld102->setEnabled(false);
    Feld102->setGeometry(300, 24, 200, 22);

    RadioButton1 = new TRadioButton(QStringLiteral("&Bildschirm"), 103, this);
    RadioButton1->setGeometry(300, 60, 200, 20);
    RadioButton2 = new TRadioButton(QStringLiteral("&Drucker"), 104, this);
    RadioButton2->setGeometry(300, 84, 200, 20);
    RadioButton3 = new TRadioButton(QStringLiteral("&Vorschau"), 105, this);
    RadioButton3->setGeometry(300, 108, 200, 20);
    RadioButton4 = new TRadioButton(QStringLiteral("D&atei"), 106, this);
    RadioButton4->setGeometry(300, 132, 200, 20);
    Button1 = new TButton(QStringLiteral("&Parameter"), 107, this);
    Button1->setGeometry(300, 164, 89, 25);
    CheckBox1 = new TCheckBox(QStringLiteral("&Warteschlange"), 108, this);
    CheckBox1->setGeometry(300, 200, 200, 20);

    Button2 = new TButton(QStringLiteral("&Ok"), 1, this);
    Button2->setGeometry(354, 276, 89, 25);
    Button2->setDefault(true);
    Button3 = new TButton(QStringLiteral("&Abbruch"), 2, this);
    Button3->setGeometry(453, 276, 89, 25);

    connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem *it) { listeGeklickt(ListBox1->row(it)); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *it) { listeDoppelklick(ListBox1->row(it)); });
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (druckerwahl_parameter)
            druckerwahl_parameter(this);
    });
    // Switching to printer shows the queue box only in DOS print; every other device hides it.
    connect(RadioButton2, &QAbstractButton::toggled, this, [this](bool an) {
        if (an)
            CheckBox1->setVisible(a_.dosdruck);
    });
    for (TRadioButton *r : {RadioButton1, RadioButton3, RadioButton4})
        connect(r, &QAbstractButton::toggled, this, [this](bool an) {
            if (an)
                CheckBox1->hide();
        });
}

void TDWAHL::SetupWindow()
{
    ListBox1->clear();
    for (int i = 2; i <= 10; ++i)
        ListBox1->addItem(dosAnzeige(formularstr1(a_.formular, i)));
    ListBox1->setCurrentRow(0);
    // The defaults match the selected first row: form 2 and that form's printer.
    a_.formularwahl = 2;
    a_.zorviwahl = a_.formular[2].drucker_nr();
    // The file choice is offered only when printer record 8 has an output file.
    RadioButton4->setEnabled(!a_.drucker[8].ausgabedatei().isEmpty());
    CheckBox1->setVisible(!(vorgabeBildschirm_ || !a_.dosdruck));
    // Without a parameter callback the button would do nothing, so it is hidden.
    Button1->setVisible(bool(druckerwahl_parameter));
}

void TDWAHL::waehle(int eintrag)
{
    // Only rows 0..8 map to a form; other rows leave the choice unchanged. For example, row 3
    // selects form 5 and the printer record stored in that form.
    if (eintrag < 0 || eintrag > 8)
        return;
    a_.formularwahl = std::uint8_t(eintrag + 2);
    a_.zorviwahl = a_.formular[a_.formularwahl].drucker_nr();
}

void TDWAHL::listeGeklickt(int eintrag)
{
    // The bound values are transferred before the change and back to the controls after it, so
    // field 102 shows the new printer name.
    TransferData(1);
    waehle(eintrag);
    druckername = asciitoansistr(zorvidruckerstr1(a_.drucker, a_.zorviwahl)).left(20);
    TransferData(2);
}

void TDWAHL::listeDoppelklick(int eintrag)
{
    waehle(eintrag);
    // A double click takes the row and confirms, as if Ok had been pressed.
    OK(ListBox1);
}

void TDWAHL::Ende(QObject *Sender) { Cancel(Sender); }

} // namespace foundation
