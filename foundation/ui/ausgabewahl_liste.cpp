/*
 * Device dialog for list output: a title memo, a screen choice, and a printer panel with the
 * printer record list, queue box, set-up button and optional copy count. The list form's printer
 * record is the default. The two radio buttons sit in separate panels and exclude each other by
 * hand, and each choice enables or hides the printer controls. Choosing a record checks for a port
 * (or, for record 8, an output file) and otherwise falls back to the list form's printer. On the
 * first show, the title decides the layout once.
 */
#include "foundation/ui/ausgabewahl_liste.h"

#include "foundation/druckpar.h"
#include "foundation/ui/ausgabewahl_text.h"
#include "foundation/ui/meldung.h"

#include <QFrame>
#include <QLabel>
#include <QScrollBar>
#include <QTextDocument>

namespace foundation {

TDWAHLLIS::TDWAHLLIS(QWidget *owner, Ausgabe3 &engine, const QByteArray &titel, bool mitKopien,
                     bool vorgabe_bildschirm)
    : TEntryForm(owner), a_(engine), titel_(titel.left(255)), mitKopien_(mitKopien),
      vorgabeBildschirm_(vorgabe_bildschirm)
{
    setWindowTitle(QStringLiteral("Ausgabe auf ..."));
    setFixedSize(271, 316);

    Memo1 = new TMemo(0, this);
    Memo1->setReadOnly(true);
    Memo1->setGeometry(8, 8, 255, 56);

    // The two choices sit in panels of their own, so Qt does not make them
    // exclusive: the click handlers uncheck the other one.
    PanelBildschirm = new QFrame(this);
    PanelBildschirm->setFrameShape(QFrame::StyledPanel);
    PanelBildschirm->setGeometry(8, 72, 255, 40);
    RadioButton3 = new TRadioButton(QStringLiteral("&Bildschirm"), 101, PanelBildschirm);
    RadioButton3->setAutoExclusive(false);
    RadioButton3->setGeometry(8, 10, 200, 20);

    PanelDrucker = new QFrame(this);
    PanelDrucker->setFrameShape(QFrame::StyledPanel);
    PanelDrucker->setGeometry(8, 120, 255, 148);
    RadioButton2 = new TRadioButton(QStringLiteral("&Drucker"), 102, PanelDrucker);
    RadioButton2->setAutoExclusive(false);
    RadioButton2->setGeometry(8, 8, 200, 20);
    LB = new TComboBox(103, PanelDrucker);
    LB->setGeometry(8, 34, 150, 24);
    Button3 = new TButton(QStringLiteral("&Einrichtung"), 105, PanelDrucker);
    Button3->setGeometry(164, 34, 83, 24);
    CheckBox1 = new TCheckBox(QStringLiteral("&Warteschlange"), 104, PanelDrucker);
    CheckBox1->setGeometry(8, 66, 200, 20);
    Label1 = new QLabel(QStringLiteral("Druckanzahl"), PanelDrucker);
    setTag(Label1, 106);
    Label1->setGeometry(8, 100, 100, 22);
    OvcPictureField1 = new TOvcPictureField(PictureDataType::Word, 3, PanelDrucker);
    setTag(OvcPictureField1, 107);
    OvcPictureField1->setPictureMask(QStringLiteral("999"));
    OvcPictureField1->setGeometry(112, 100, 48, 22);

    Button1 = new TButton(QStringLiteral("&Ok"), 1, this);
    Button1->setGeometry(40, 276, 89, 25);
    Button2 = new TButton(QStringLiteral("&Abbruch"), 2, this);
    Button2->setGeometry(142, 276, 89, 25);

    // Checking a choice (also through the transfer) runs its handler.
    connect(RadioButton3, &QAbstractButton::toggled, this, [this](bool an) { if (an) bildschirmGeklickt(); });
    connect(RadioButton2, &QAbstractButton::toggled, this, [this](bool an) { if (an) druckerGeklickt(); });
    connect(LB, &QComboBox::activated, this, [this](int i) { listeGeklickt(i); });
    connect(Button3, &QPushButton::clicked, this, [this] { einrichtungGeklickt(); });
}

void TDWAHLLIS::SetupWindow()
{
    // With nur_drucker only records 1..7 are listed, so record 8 cannot be chosen.
    const int anzahl = a_.nur_drucker ? 7 : 8;
    LB->clear();
    for (int i = 1; i <= anzahl; ++i)
        LB->addItem(dosAnzeige(zorvidruckerstr1(a_.drucker, i)));
    a_.zorviwahl = a_.formular[1].drucker_nr();
    // Record n sits at index n-1, so record 3 is at index 2; a record outside the list leaves
    // nothing selected.
    LB->setCurrentIndex(a_.zorviwahl >= 1 && a_.zorviwahl <= anzahl ? a_.zorviwahl - 1 : -1);

    const bool dos = a_.dosdruck;
    RadioButton3->setEnabled(!a_.nur_drucker);
    LB->setEnabled(!vorgabeBildschirm_);
    // The queue box needs DOS print, no screen preset and a record other than 8.
    CheckBox1->setVisible(!(vorgabeBildschirm_ || !dos || a_.zorviwahl == 8));
    // Set-up is offered only outside DOS print, without the screen preset and for a record other
    // than 8.
    Button3->setEnabled(!(dos || vorgabeBildschirm_ || a_.zorviwahl == 8));
    Label1->setVisible(mitKopien_);
    OvcPictureField1->setVisible(mitKopien_);
    OvcPictureField1->setEnabled(!vorgabeBildschirm_);
    if (!vorgabeBildschirm_)
        RadioButton2->setFocus(Qt::OtherFocusReason);
}

void TDWAHLLIS::showEvent(QShowEvent *e)
{
    TEntryForm::showEvent(e);
    // FormActivate changes the layout according to the title, and this happens only once even if
    // the dialog is shown again.
    if (ersteAktivierung_) {
        ersteAktivierung_ = false;
        FormActivate();
    }
}

void TDWAHLLIS::FormActivate()
{
    if (!titel_.isEmpty()) {
        Memo1->setPlainText(dosAnzeige(titel_));
        // Up to three lines fit the memo, so its scroll bars are turned off.
        if (Memo1->document()->lineCount() <= 3) {
            Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        return;
    }
    // Qt positions are already in 96-dpi units (device-independent pixels).
    Memo1->hide();
    // Without a title the panels move up 56 pixels, the buttons 44, and the height shrinks from
    // 316 to 290.
    PanelBildschirm->move(PanelBildschirm->x(), 16);
    PanelDrucker->move(PanelDrucker->x(), 64);
    Button1->move(Button1->x(), 232);
    Button2->move(Button2->x(), 232);
    setFixedSize(width(), 290);
}

void TDWAHLLIS::bildschirmGeklickt()
{
    // Checking one radio button unchecks the other, because the separate panels keep Qt from doing
    // it.
    RadioButton2->setChecked(false);
    LB->setEnabled(false);
    CheckBox1->hide();
    Button3->setEnabled(false);
    OvcPictureField1->setEnabled(false);
}

void TDWAHLLIS::druckerGeklickt()
{
    RadioButton3->setChecked(false);
    LB->setEnabled(true);
    // Same rules as SetupWindow, now applied to a chosen printer.
    CheckBox1->setVisible(a_.dosdruck && a_.zorviwahl != 8);
    Button3->setEnabled(!(a_.dosdruck || a_.zorviwahl == 8));
    OvcPictureField1->setEnabled(true);
}

void TDWAHLLIS::queueUndEinrichtung()
{
    // Called only for records 1..7, so no record-8 check is needed here.
    CheckBox1->setVisible(a_.dosdruck);
    Button3->setEnabled(!a_.dosdruck);
}

void TDWAHLLIS::listeGeklickt(int eintrag)
{
    TransferData(1);
    // Index 0 is record 1.
    a_.zorviwahl = std::uint8_t(eintrag + 1);
    const int listendrucker = a_.formular[1].drucker_nr();
    // Restores the list form's printer both in the engine and in the list.
    auto zurueck = [&] {
        a_.zorviwahl = std::uint8_t(listendrucker);
        LB->setCurrentIndex(listendrucker >= 1 && listendrucker <= LB->count() ? listendrucker - 1 : -1);
    };
    // Example: clicking index 2 picks record 3. If record 3 has no port, the message appears and
    // the choice falls back to the list form's printer, say record 1 at index 0.
    if (a_.zorviwahl >= 1 && a_.zorviwahl <= 7) {
        if (a_.drucker[a_.zorviwahl].anschluss().isEmpty()) {
            meldung(QStringLiteral("Diesem Drucker ist keine Ausgabeschnittstelle zugeordnet"));
            zurueck();
        }
        // The fallback may be record 8, so this is checked again after zurueck.
        if (a_.zorviwahl != 8)
            queueUndEinrichtung();
    } else if (a_.zorviwahl == 8) {
        if (a_.drucker[8].ausgabedatei().isEmpty()) {
            meldung(QStringLiteral("Diesem Drucker ist keine Ausgabedatei zugeordnet"));
            zurueck();
        }
        CheckBox1->hide();
        // Record 8 gets no queue and no set-up.
        Button3->setEnabled(false);
    }
    TransferData(2);
}

void TDWAHLLIS::einrichtungGeklickt()
{
    const int n = a_.zorviwahl;
    // Set-up needs a record with a port; records up to 10 are accepted, although the list offers
    // at most 8.
    if (n >= 1 && n <= 10 && !a_.drucker[n].anschluss().isEmpty()) {
        const DruckerSatz &s = a_.drucker[n];
        if (druckereinrichtung)
            druckereinrichtung(this, s.geraet(), s.treiber(), s.anschluss());
        else
            zeige_funktionsfehler(1);
        return;
    }
    // Record 8 gives message 2; record 3 without a port gives message 1.
    zeige_funktionsfehler(n > 7 ? 2 : 1);
}

// The end key leaves the dialog without taking the choice.
void TDWAHLLIS::Ende(QObject *Sender) { Cancel(Sender); }

} // namespace foundation
