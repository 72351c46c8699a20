#pragma once
// TEntryForm: base class of every data-entry dialog. The caller registers for
// each control tag one of its variables, then calls Execute, which copies the
// variables into the controls, shows the dialog modally and copies the values
// back (also after Cancel; the result tells whether the user confirmed).
//
// Tags: 1 OK, 2 and 3 Cancel, 10 Ende (Escape then ends with true), 11..20
// the keys F1..F10, 21 PgDnButton (key Page Up), 22 PgUpButton (key Page
// Down), 100 and above data fields.

#include "foundation/entryform_transfer.h"
#include "foundation/ui/entryform_controls.h"
#include "foundation/ui/picturefield.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>

namespace foundation {

// Execute centres the dialog over its owner while this is set.
inline bool EFZentrieren = true;

class TEntryForm : public QDialog {
    Q_OBJECT
public:
    explicit TEntryForm(QWidget *owner = nullptr);
    ~TEntryForm() override;

    // Runs the dialog and deletes it: create the form with new.
    bool Execute();
    // As Execute without deleting; Status receives the dialog's modal result.
    bool ExecuteNoFree(std::int16_t &Status);

    // The first object of the form (in child order) with that tag.
    QObject *FindTag(int Tag) const;
    bool ChangeFocus(int Tag);
    void HideControl(std::uint16_t Id, bool Hide);
    void ProtectControl(std::uint16_t Id, bool Protect);
    void Zentrieren();
    void SetLabelText(int Tag, const QString &S);

    // Registration. Short strings are ANSI bytes of capacity Len.
    void AddString(std::uint16_t Id, QByteArray &S, std::uint16_t Len);
    void AddWord(std::uint16_t Id, std::uint16_t &W);
    void AddLongInt(std::uint16_t Id, std::int32_t &L);
    void AddYesNo(std::uint16_t Id, bool &B);
    // A 6-byte real: the value comes back with 6-byte precision.
    void AddReal(std::uint16_t Id, double &R);
    void AddInteger(std::uint16_t Id, std::int16_t &I);
    void AddByte(std::uint16_t Id, std::uint8_t &B);
    void AddChar(std::uint16_t Id, char &C);
    void AddDate(std::uint16_t Id, std::uint16_t &D);
    void AddRadioGroup(std::uint16_t Id, std::int16_t &I);
    void AddComboBox(std::uint16_t Id, std::int16_t &I);
    // The remaining kinds.
    void AddRaw(std::uint16_t Id, void *Daten, std::int16_t Groesse);
    void AddCharArray(std::uint16_t Id, char *Daten, std::int16_t Groesse);
    void AddTime(std::uint16_t Id, std::int32_t &Sekunden);
    void AddDosText(std::uint16_t Id, QByteArray &S, std::uint16_t Len);
    void AddHundredths(std::uint16_t Id, std::int64_t &Wert);
    void AddTenThousandths(std::uint16_t Id, std::int64_t &Wert);
    void AddStringShort(std::uint16_t Id, QByteArray &S, std::uint16_t Len);
    void AddLongString(std::uint16_t Id, QString &S);

    const TTransferListe &transferListe() const { return FTransferListe; }

    // Asks whether to save the changes: Yes (result true) and No (false) let
    // the form close, Cancel keeps it open.
    bool FrageDatenSpeichern();
    // Processes pending events (a focus change has then taken place).
    void Keypressed();
    virtual void AnzeigeAnwenderFelder_prim(QObject *AOwner);

    // The entry form whose Execute runs (the innermost one), or null.
    static TEntryForm *aktuell();

    // Virtual operations, in slot order.
    virtual void SetupWindow() {}
    virtual void DeSetupWindow() {}
    virtual void TransferData(std::uint16_t Direction);
    virtual void OK(QObject *Sender);
    virtual void Cancel(QObject *Sender);
    virtual void Ende(QObject *Sender);
    virtual void EndeTaste();
    virtual void F1Button(QObject *Sender);
    virtual void F1Taste();
    virtual void F2Button(QObject *) {}
    virtual void F2Taste();
    virtual void F3Button(QObject *) {}
    virtual void F3Taste();
    virtual void F4Button(QObject *) {}
    virtual void F4Taste();
    virtual void F5Button(QObject *) {}
    virtual void F5Taste();
    virtual void F6Button(QObject *) {}
    virtual void F6Taste();
    virtual void F7Button(QObject *) {}
    virtual void F7Taste();
    virtual void F8Button(QObject *) {}
    virtual void F8Taste();
    virtual void F9Button(QObject *) {}
    virtual void F9Taste();
    virtual void F10Button(QObject *) {}
    virtual void F10Taste();
    virtual void PgDnButton(QObject *) {}
    virtual void PgDnTaste();
    virtual void PgUpButton(QObject *) {}
    virtual void PgUpTaste();
    virtual void PreEdit(QObject *Sender);
    virtual void PostEdit(QObject *) {}
    virtual void PostCell() {}

    // Runs the operation of a button tag (as a click on that button does).
    void ButtonAktion(int tag, QObject *sender);

    // Help for a context; replaceable (tests). Unset, F1Button calls
    // hilfe(2, ...), which shows the topic DialogHelpId.
    static inline std::function<void(std::uint16_t)> hilfeAnzeigen;

    std::uint8_t FStringLaenge = 0;
    bool FMitEnde = false;
    bool FKeinTab = false;
    bool FTastenAus = false;
    bool FErgebnis = false;
    bool FEnterWeiter = true;
    bool FButtonsMelden = false;
    std::uint16_t FLetztesFeld = 0xFFFF;
    bool FTasteAktiv = false;
    bool FGeschlossen = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    void FnTaste(int n);
    void FnButton(int n, QObject *sender);
    // The registration check: ends the program on a mismatch.
    QObject *CheckField(std::uint16_t Id);
    TOvcPictureField *CheckPicture(std::uint16_t Id, bool (*passt)(PictureDataType), int laenge = -1);
    void Anhaengen(std::uint8_t Art, std::uint16_t Id, void *Daten, std::int16_t Groesse);
    void Transfer(const TTransferEintrag &e, QObject *c, std::uint16_t richtung);
    void verbindeButtons();
    bool handleKey(QKeyEvent *k);
    bool handleDialogKey(QKeyEvent *k);
    bool alleFelderGueltig();
    bool gehoertZuMir(QObject *o) const;

    TTransferListe FTransferListe;
    TEntryForm *vorheriges_ = nullptr;
};

// Shows "Feld fehlt! ", "Feld falsch! " or "Feldlänge falsch! " with the tag
// and ends the program with exit code 1.
[[noreturn]] void feldFehler(const char *text, std::uint16_t tag);

// A dialog of class F with one picture field of tag 100 bound to S.
template <class F>
bool InputString(QByteArray &S, std::uint16_t Len, QWidget *owner = nullptr)
{
    auto *f = new F(owner);
    f->AddString(100, S, Len);
    return f->Execute();
}

// A question dialog of class F; true when confirmed.
template <class F>
bool Weiter(QWidget *owner = nullptr)
{
    return (new F(owner))->Execute();
}

} // namespace foundation
