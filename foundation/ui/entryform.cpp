/*
 * Implements TEntryForm, a modal dialog base that binds controls, found by their "tag" property,
 * to the caller's variables. Derived forms register each variable with an Add call; it checks at
 * once that the tagged control exists and has the expected kind, ends the program if not, and
 * appends an entry to FTransferListe. ExecuteNoFree makes the form current, copies variables into
 * controls, connects the push buttons, runs exec, then copies controls back whichever way the
 * dialog closed. Buttons and keys are routed by tag to OK, Cancel, Ende, function-key and page
 * handlers. An application-wide event filter, installed while the form is shown, sees the form's
 * keys and focus changes.
 */
#include "foundation/ui/entryform.h"

#include "foundation/tpstring.h"
#include "foundation/ui.h"
#include "foundation/ui/delputil.h"
#include "foundation/ui/fnix_ui.h"
#include "foundation/hilfe.h"
#include "platform/text/codepage.h"
#include "platform/text/real48.h"
#include "platform/text/shortstring.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <cstdlib>
#include <cstring>

namespace foundation {
namespace {

using platform::text::CodePage;

// The form whose ExecuteNoFree is running innermost. Each run saves the previous one in
// vorheriges_ and restores it, so nested dialogs unwind in order.
TEntryForm *gAktuell = nullptr;

// Controls hold Unicode text while the variables hold Windows-1252 bytes; these two convert
// between them.
QString ansi(const QByteArray &b) { return platform::text::decode(CodePage::Windows1252, b); }
QByteArray ansi(const QString &s) { return platform::text::encode(CodePage::Windows1252, s); }

bool istString(PictureDataType t) { return t == PictureDataType::String; }
bool istWord(PictureDataType t) { return t == PictureDataType::Word; }
bool istLongInt(PictureDataType t) { return t == PictureDataType::LongInt; }
bool istInteger(PictureDataType t) { return t == PictureDataType::Integer; }
bool istByte(PictureDataType t) { return t == PictureDataType::Byte; }
bool istChar(PictureDataType t) { return t == PictureDataType::Char; }
bool istDatum(PictureDataType t) { return t == PictureDataType::Date; }
bool istZeit(PictureDataType t) { return t == PictureDataType::Time; }
// Accepts the whole range of kinds from Real to Comp, so any floating-point kind passes the check.
bool istGleitkomma(PictureDataType t) { return t >= PictureDataType::Real && t <= PictureDataType::Comp; }
// Used where any picture field will do; only the field's existence and type are checked.
bool istJedes(PictureDataType) { return true; }

} // namespace

// A registration mismatch shows the message with the tag appended, then ends the program with
// status 1; the function never returns.
void feldFehler(const char *text, std::uint16_t tag)
{
    ui().message(QApplication::applicationName(), QString::fromUtf8(text) + QString::number(tag),
                 MessageKind::Information);
    std::exit(1);
}

TEntryForm::TEntryForm(QWidget *owner) : QDialog(owner) {}

TEntryForm::~TEntryForm()
{
    // Restores the outer form only when this form is still the current one.
    if (gAktuell == this)
        gAktuell = vorheriges_;
}

TEntryForm *TEntryForm::aktuell() { return gAktuell; }

// ---- lookup and control state ------------------------------------------

QObject *TEntryForm::FindTag(int Tag) const
{
    // The first child with a matching tag wins. Only objects that carry a "tag" property can
    // match.
    for (QObject *o : findChildren<QObject *>()) {
        if (tagOf(o) == Tag && o->property("tag").isValid())
            return o;
    }
    return nullptr;
}

// Returns false for a missing or disabled control. processEvents lets the focus change, and the
// FocusIn it sends to PreEdit, happen before the caller continues.
bool TEntryForm::ChangeFocus(int Tag)
{
    auto *w = qobject_cast<QWidget *>(FindTag(Tag));
    if (!w || !w->isEnabled())
        return false;
    w->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    return true;
}

void TEntryForm::HideControl(std::uint16_t Id, bool Hide)
{
    if (auto *w = qobject_cast<QWidget *>(FindTag(Id)))
        w->setVisible(!Hide);
}

void TEntryForm::ProtectControl(std::uint16_t Id, bool Protect)
{
    if (auto *w = qobject_cast<QWidget *>(FindTag(Id)))
        w->setEnabled(!Protect);
}

void TEntryForm::SetLabelText(int Tag, const QString &S)
{
    if (auto *l = qobject_cast<QLabel *>(FindTag(Tag)))
        l->setText(S);
}

void TEntryForm::Zentrieren()
{
    QWidget *owner = parentWidget();
    if (!owner)
        return;
    ensurePolished();
    // Only a dialog that was never resized gets its size hint, so a size set by the form is kept.
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    const QRect o = owner->window()->frameGeometry();
    // The frame may not be known before the first show, so the larger of frame and client size is
    // used.
    const QSize s = frameGeometry().size().expandedTo(size());
    QScreen *screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect sg = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // Halves rounded towards zero, as integer division does.
    int left = o.left() + (o.width() - s.width()) / 2;
    int top = o.top() + (o.height() - s.height()) / 2;
    // The position is clamped into the screen: top first, then the right and bottom edges, then
    // left. For example, an owner at top 0 with height 200 and a dialog of height 400 gives top
    // -100, which is raised to 0.
    if (top < sg.top())
        top = sg.top();
    if (left + s.width() > sg.left() + sg.width())
        left = sg.left() + sg.width() - s.width();
    if (top + s.height() > sg.top() + sg.height())
        top = sg.top() + sg.height() - s.height();
    if (left < sg.left())
        left = sg.left();
    // A dialog taller than the screen keeps its title bar on the screen.
    if (top < sg.top())
        top = sg.top();
    move(left, top);
}

// ---- registration ------------------------------------------------------

QObject *TEntryForm::CheckField(std::uint16_t Id)
{
    QObject *c = FindTag(Id);
    if (!c)
        feldFehler("Feld fehlt! ", Id);
    return c;
}

// passt checks the field's data type. A negative laenge skips the length check; otherwise the
// field's maximum length must equal it.
TOvcPictureField *TEntryForm::CheckPicture(std::uint16_t Id, bool (*passt)(PictureDataType), int laenge)
{
    auto *f = qobject_cast<TOvcPictureField *>(CheckField(Id));
    if (!f || !passt(f->dataType()))
        feldFehler("Feld falsch! ", Id);
    if (laenge >= 0 && f->fieldMaxLength() != laenge)
        feldFehler("Feldlänge falsch! ", Id);
    return f;
}

void TEntryForm::Anhaengen(std::uint8_t Art, std::uint16_t Id, void *Daten, std::int16_t Groesse)
{
    // Stores a raw pointer to the caller's variable, so the variable must outlive every later
    // TransferData. Groesse is the byte count for the raw kinds and the capacity plus one for
    // strings.
    FTransferListe.push_back({Art, Id, Daten, Groesse});
}

void TEntryForm::AddString(std::uint16_t Id, QByteArray &S, std::uint16_t Len)
{
    // The length is kept as a byte, so a Len above 255 wraps: 300 becomes 44, and the field's
    // length must match that value.
    FStringLaenge = std::uint8_t(Len);
    CheckPicture(Id, istString, FStringLaenge);
    // Groesse is Len + 1, so the capacity e.Groesse - 1 used in Transfer gives back Len.
    Anhaengen(taString, Id, &S, std::int16_t(Len + 1));
}

void TEntryForm::AddWord(std::uint16_t Id, std::uint16_t &W)
{
    CheckPicture(Id, istWord);
    Anhaengen(taWord, Id, &W, 2);
}

void TEntryForm::AddLongInt(std::uint16_t Id, std::int32_t &L)
{
    CheckPicture(Id, istLongInt);
    Anhaengen(taLongInt, Id, &L, 4);
}

void TEntryForm::AddYesNo(std::uint16_t Id, bool &B)
{
    // Radio buttons and check boxes transfer through their checked state; any other control is
    // treated as a picture field holding a boolean.
    QObject *c = CheckField(Id);
    std::uint8_t art = taBoolean;
    if (qobject_cast<QRadioButton *>(c))
        art = taRadioButton;
    else if (qobject_cast<QCheckBox *>(c))
        art = taCheckBox;
    Anhaengen(art, Id, &B, 1);
}

void TEntryForm::AddReal(std::uint16_t Id, double &R)
{
    CheckPicture(Id, istGleitkomma);
    // Values pass through toReal48Precision in both directions of Transfer.
    Anhaengen(taReal, Id, &R, 6);
}

void TEntryForm::AddInteger(std::uint16_t Id, std::int16_t &I)
{
    CheckPicture(Id, istInteger);
    Anhaengen(taInteger, Id, &I, 2);
}

void TEntryForm::AddByte(std::uint16_t Id, std::uint8_t &B)
{
    CheckPicture(Id, istByte);
    Anhaengen(taByte, Id, &B, 1);
}

void TEntryForm::AddChar(std::uint16_t Id, char &C)
{
    CheckPicture(Id, istChar);
    // A char is registered as taRoh, so it is copied as a single raw byte rather than as text.
    Anhaengen(taRoh, Id, &C, 1);
}

void TEntryForm::AddDate(std::uint16_t Id, std::uint16_t &D)
{
    CheckPicture(Id, istDatum);
    Anhaengen(taDatum, Id, &D, 2);
}

void TEntryForm::AddRadioGroup(std::uint16_t Id, std::int16_t &I)
{
    if (!qobject_cast<TRadiogroup *>(CheckField(Id)))
        feldFehler("Feld falsch! ", Id);
    Anhaengen(taRadioGroup, Id, &I, 2);
}

void TEntryForm::AddComboBox(std::uint16_t Id, std::int16_t &I)
{
    if (!qobject_cast<QComboBox *>(CheckField(Id)))
        feldFehler("Feld falsch! ", Id);
    Anhaengen(taComboBox, Id, &I, 2);
}

void TEntryForm::AddRaw(std::uint16_t Id, void *Daten, std::int16_t Groesse)
{
    // Any picture field is accepted. Transfer copies Groesse bytes into the field, and at most
    // that many back out.
    CheckPicture(Id, istJedes);
    Anhaengen(taRoh, Id, Daten, Groesse);
}

void TEntryForm::AddCharArray(std::uint16_t Id, char *Daten, std::int16_t Groesse)
{
    CheckPicture(Id, istString);
    Anhaengen(taZeichenFeld, Id, Daten, Groesse);
}

void TEntryForm::AddTime(std::uint16_t Id, std::int32_t &Sekunden)
{
    CheckPicture(Id, istZeit);
    Anhaengen(taZeit, Id, &Sekunden, 4);
}

void TEntryForm::AddDosText(std::uint16_t Id, QByteArray &S, std::uint16_t Len)
{
    // Only existence is checked; Transfer moves this text into the control but never reads it
    // back.
    CheckField(Id);
    Anhaengen(taDosText, Id, &S, std::int16_t(Len + 1));
}

void TEntryForm::AddHundredths(std::uint16_t Id, std::int64_t &Wert)
{
    CheckPicture(Id, istGleitkomma);
    Anhaengen(taHundertstel, Id, &Wert, 8);
}

void TEntryForm::AddTenThousandths(std::uint16_t Id, std::int64_t &Wert)
{
    CheckPicture(Id, istGleitkomma);
    Anhaengen(taZehntausendstel, Id, &Wert, 8);
}

void TEntryForm::AddStringShort(std::uint16_t Id, QByteArray &S, std::uint16_t Len)
{
    CheckPicture(Id, istString);
    Anhaengen(taStringKurz, Id, &S, std::int16_t(Len + 1));
}

void TEntryForm::AddLongString(std::uint16_t Id, QString &S)
{
    CheckField(Id);
    // Size 0: the QString is copied whole, with no capacity limit.
    Anhaengen(taLangString, Id, &S, 0);
}

// ---- transfer ------------------------------------------------------------

void TEntryForm::TransferData(std::uint16_t Direction)
{
    // 1 reads controls into variables and 2 writes variables into controls; any other value does
    // nothing. A registered control that can no longer be found is skipped.
    if (Direction != 1 && Direction != 2)
        return;
    for (const TTransferEintrag &e : FTransferListe) {
        if (QObject *c = FindTag(e.Id))
            Transfer(e, c, Direction);
    }
}

// A field with no integer value also leaves the variable unchanged.
template <typename T>
static void setzeGanzzahl(TOvcPictureField *f, void *daten, std::uint8_t art)
{
    // Out of range for the variable: refused, the variable keeps its value.
    if (auto v = f->asInteger())
        if (auto passt = passtInArt(*v, art))
            *static_cast<T *>(daten) = T(*passt);
}

void TEntryForm::Transfer(const TTransferEintrag &e, QObject *c, std::uint16_t richtung)
{
    // Direction 2 fills the control; direction 1 reads the control's value back.
    const bool hin = richtung == 2;
    auto *f = qobject_cast<TOvcPictureField *>(c);
    switch (e.Art) {
    case taReal: {
        if (!f) return;
        double &r = *static_cast<double *>(e.Daten);
        if (hin)
            f->setAsFloat(platform::text::toReal48Precision(r));
        else if (auto v = f->asFloat())
            r = platform::text::toReal48Precision(*v);
        return;
    }
    case taString:
    case taStringKurz: {
        if (!f) return;
        QByteArray &s = *static_cast<QByteArray *>(e.Daten);
        // The capacity comes from registration, where Groesse was set to Len + 1.
        const int kap = e.Groesse - 1;
        if (hin) {
            // taStringKurz shows one character fewer than the field allows. For a field of length
            // 20, after the value is cut to its capacity, taString shows at most 20 characters and
            // taStringKurz at most 19.
            const int n = e.Art == taString ? f->fieldMaxLength() : f->fieldMaxLength() - 1;
            f->setAsString(ansi(platform::text::cutTo(s, kap).left(std::max(n, 0))));
        } else {
            s = platform::text::cutTo(ansi(f->asString()), kap);
        }
        return;
    }
    case taDatum: {
        if (!f) return;
        std::uint16_t &d = *static_cast<std::uint16_t *>(e.Daten);
        if (hin)
            f->setAsDate(tagZuFeldDatum(d));
        else if (auto feld = f->asDate())
            if (auto tag = feldDatumZuTag(*feld))
                d = *tag;
        return;
    }
    case taWord:
        if (!f) return;
        if (hin) f->setAsInteger(*static_cast<std::uint16_t *>(e.Daten));
        else setzeGanzzahl<std::uint16_t>(f, e.Daten, e.Art);
        return;
    case taByte:
        if (!f) return;
        if (hin) f->setAsInteger(*static_cast<std::uint8_t *>(e.Daten));
        else setzeGanzzahl<std::uint8_t>(f, e.Daten, e.Art);
        return;
    case taInteger:
        if (!f) return;
        if (hin) f->setAsInteger(*static_cast<std::int16_t *>(e.Daten));
        else setzeGanzzahl<std::int16_t>(f, e.Daten, e.Art);
        return;
    case taLongInt:
        if (!f) return;
        if (hin) f->setAsInteger(*static_cast<std::int32_t *>(e.Daten));
        else setzeGanzzahl<std::int32_t>(f, e.Daten, e.Art);
        return;
    case taRoh:
    case taRoh17: {
        if (!f) return;
        if (hin) {
            f->setRawData(QByteArray(static_cast<const char *>(e.Daten), e.Groesse));
        } else if (f->validationError().isEmpty()) {
            const QByteArray raw = f->rawData();
            std::memcpy(e.Daten, raw.constData(), std::min<qsizetype>(raw.size(), e.Groesse));
        }
        return;
    }
    case taZeichenFeld: {
        if (!f) return;
        char *daten = static_cast<char *>(e.Daten);
        if (hin)
            f->setAsString(ansi(zeichenFeldZuText(daten, e.Groesse)));
        else
            textZuZeichenFeld(ansi(f->asString()), daten, e.Groesse);
        return;
    }
    case taBoolean: {
        if (!f) return;
        bool &b = *static_cast<bool *>(e.Daten);
        if (hin)
            f->setAsBoolean(b);
        else if (auto v = f->asBoolean())
            b = *v;
        return;
    }
    case taCheckBox:
    case taRadioButton: {
        auto *b = qobject_cast<QAbstractButton *>(c);
        if (!b) return;
        bool &v = *static_cast<bool *>(e.Daten);
        if (hin) b->setChecked(v);
        else v = b->isChecked();
        return;
    }
    case taZeit: {
        if (!f) return;
        std::int32_t &t = *static_cast<std::int32_t *>(e.Daten);
        if (hin) f->setAsTime(t);
        else t = f->asTime();
        return;
    }
    case taRadioGroup: {
        auto *g = qobject_cast<TRadiogroup *>(c);
        if (!g) return;
        std::int16_t &i = *static_cast<std::int16_t *>(e.Daten);
        if (hin) g->setItemIndex(i);
        else i = std::int16_t(g->itemIndex());
        return;
    }
    // Write-only: the stored text is cut to its capacity and passed through asciitoansistr before
    // display; reading back does nothing.
    case taDosText:
        if (hin) {
            const QByteArray &s = *static_cast<const QByteArray *>(e.Daten);
            setControlText(c, ansi(asciitoansistr(platform::text::cutTo(s, e.Groesse - 1))));
        }
        return;
    case taHundertstel:
    case taZehntausendstel: {
        if (!f) return;
        // skala (100 or 10000) is passed to both conversions. Reading back changes the variable
        // only when doubleZuSkaliert yields a value.
        const int skala = e.Art == taHundertstel ? 100 : 10000;
        std::int64_t &w = *static_cast<std::int64_t *>(e.Daten);
        if (hin)
            f->setAsFloat(skaliertZuDouble(w, skala));
        else if (auto v = f->asFloat())
            if (auto s = doubleZuSkaliert(*v, skala))
                w = *s;
        return;
    }
    case taComboBox: {
        auto *cb = qobject_cast<QComboBox *>(c);
        if (!cb) return;
        std::int16_t &i = *static_cast<std::int16_t *>(e.Daten);
        // Reading back stores -1 when the combo box has no current item, as QComboBox reports it.
        if (hin) cb->setCurrentIndex(i);
        else i = std::int16_t(cb->currentIndex());
        return;
    }
    case taLangString: {
        QString &s = *static_cast<QString *>(e.Daten);
        if (hin) setControlText(c, s);
        else s = controlText(c);
        return;
    }
    default:
        return;   // kinds 0 and 10
    }
}

// ---- running -------------------------------------------------------------

bool TEntryForm::Execute()
{
    // Deletes the form after the run, so the form must have been created with new and must not be
    // used afterwards. The exec status is not passed on.
    std::int16_t status = 0;
    const bool ergebnis = ExecuteNoFree(status);
    delete this;
    return ergebnis;
}

bool TEntryForm::ExecuteNoFree(std::int16_t &Status)
{
    // The form is made current before SetupWindow, so code run during setup and while the dialog
    // is open finds it through aktuell().
    vorheriges_ = gAktuell;
    gAktuell = this;
    FErgebnis = false;
    FGeschlossen = false;
    // A control tagged 10 makes Escape call Ende instead of Cancel (see handleKey). This call sets
    // the flag but does not clear it.
    if (FindTag(10))
        FMitEnde = true;
    SetupWindow();
    // Variables go into the controls before the buttons are connected and the form is centred, so
    // the dialog first shows the registered data.
    TransferData(2);
    verbindeButtons();
    if (EFZentrieren)
        Zentrieren();
    Status = std::int16_t(exec());
    // Controls are read back whether the dialog was accepted or rejected; FErgebnis tells the
    // caller which.
    TransferData(1);
    DeSetupWindow();
    gAktuell = vorheriges_;
    return FErgebnis;
}

void TEntryForm::verbindeButtons()
{
    // The property marks buttons that are already connected, so a repeated run never connects a
    // button twice, while buttons added since are connected.
    for (QPushButton *b : findChildren<QPushButton *>()) {
        if (b->property("entryFormVerbunden").toBool())
            continue;
        b->setProperty("entryFormVerbunden", true);
        connect(b, &QPushButton::clicked, this, [this, b] {
            // FTasteAktiv blocks re-entry: a click that arrives while a button or key action is
            // running is ignored.
            if (FTasteAktiv)
                return;
            FTasteAktiv = true;
            ButtonAktion(tagOf(b), b);
            FTasteAktiv = false;
        });
    }
}

void TEntryForm::ButtonAktion(int tag, QObject *sender)
{
    // Tags: 1 is OK; 2 and 3 are Cancel; 10 is Ende; 11 to 20 are F1 to F10; 21 and 22 are the
    // page buttons. Other tags do nothing here.
    switch (tag) {
    case 1: OK(sender); break;
    case 2:
    case 3: Cancel(sender); break;
    case 10: Ende(sender); break;
    case 21: PgDnButton(sender); break;
    case 22: PgUpButton(sender); break;
    default:
        if (tag >= 11 && tag <= 20)
            FnButton(tag - 10, sender);
        break;
    }
}

// Finds the first visible, enabled picture field with a validation error, lets it report through
// checkValue, gives it the focus and returns false. Returns true when no field has an error.
bool TEntryForm::alleFelderGueltig()
{
    for (TOvcPictureField *f : findChildren<TOvcPictureField *>()) {
        if (!f->isVisibleTo(this) || !f->isEnabled() || f->validationError().isEmpty())
            continue;
        f->checkValue();
        f->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void TEntryForm::OK(QObject *)
{
    // A value the field refuses is not taken: the dialog stays open on it.
    if (!alleFelderGueltig())
        return;
    // done ends exec only once control returns to its event loop, so the FErgebnis set after it is
    // still the value ExecuteNoFree returns.
    FGeschlossen = true;
    done(QDialog::Accepted);
    FErgebnis = true;
}

void TEntryForm::Cancel(QObject *)
{
    FGeschlossen = true;
    done(QDialog::Rejected);
    FErgebnis = false;
}

// Closes the same way as OK, but for the tag-10 button.
void TEntryForm::Ende(QObject *)
{
    if (!alleFelderGueltig())
        return;
    FGeschlossen = true;
    done(QDialog::Accepted);
    FErgebnis = true;
}

void TEntryForm::EndeTaste()
{
    // Focus moves to the tag-10 button first, so the last field gets its FocusOut and PostEdit
    // before Ende checks the fields.
    ChangeFocus(10);
    Ende(nullptr);
}

void TEntryForm::F1Button(QObject *)
{
    // A registered hilfeAnzeigen handler gets the dialog's help id; otherwise the generic hilfe
    // call is used. Afterwards the focus returns to the field last entered.
    if (hilfeAnzeigen)
        hilfeAnzeigen(std::uint16_t(DialogHelpId));
    else
        hilfe(2, nullptr, 0);
    ChangeFocus(FLetztesFeld);
}

void TEntryForm::FnButton(int n, QObject *sender)
{
    switch (n) {
    case 1: F1Button(sender); break;
    case 2: F2Button(sender); break;
    case 3: F3Button(sender); break;
    case 4: F4Button(sender); break;
    case 5: F5Button(sender); break;
    case 6: F6Button(sender); break;
    case 7: F7Button(sender); break;
    case 8: F8Button(sender); break;
    case 9: F9Button(sender); break;
    case 10: F10Button(sender); break;
    default: break;
    }
}

void TEntryForm::FnTaste(int n)
{
    // The key acts like a click on its button (tag 10 + n): focus moves there first. The action
    // runs even when no such button exists, with a null sender.
    ChangeFocus(10 + n);
    FnButton(n, FindTag(10 + n));
}

void TEntryForm::F1Taste() { FnTaste(1); }
void TEntryForm::F2Taste() { FnTaste(2); }
void TEntryForm::F3Taste() { FnTaste(3); }
void TEntryForm::F4Taste() { FnTaste(4); }
void TEntryForm::F5Taste() { FnTaste(5); }
void TEntryForm::F6Taste() { FnTaste(6); }
void TEntryForm::F7Taste() { FnTaste(7); }
void TEntryForm::F8Taste() { FnTaste(8); }
void TEntryForm::F9Taste() { FnTaste(9); }
void TEntryForm::F10Taste() { FnTaste(10); }
void TEntryForm::PgDnTaste() { PgDnButton(FindTag(21)); }
void TEntryForm::PgUpTaste() { PgUpButton(FindTag(22)); }

void TEntryForm::PreEdit(QObject *Sender)
{
    const int tag = tagOf(Sender);
    // Only tags of 100 and above count as fields. Buttons and other low tags leave FLetztesFeld
    // unchanged, and F1Button uses it to return the focus.
    if (tag >= 100 && tag <= 0xFFFF)
        FLetztesFeld = std::uint16_t(tag);
}

// Returns true when the dialog may close: Yes sets FErgebnis to true and No to false. Cancel or
// Escape returns false and leaves FErgebnis as it was.
bool TEntryForm::FrageDatenSpeichern()
{
    switch (MessageDlgParent(this, QStringLiteral("Sollen die Änderungen gespeichert werden?"),
                             MsgDlgType::Confirmation, mbYes | mbNo | mbCancel, 0)) {
    case mrYes: FErgebnis = true; return true;
    case mrNo: FErgebnis = false; return true;
    default: return false;
    }
}

// Key preview: the form watches its controls' keys and focus while shown.
void TEntryForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Removing before installing leaves exactly one installation of the filter, whatever shows
    // came before.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
}

void TEntryForm::hideEvent(QHideEvent *e)
{
    // The filter is removed on hide, so a hidden form stops seeing keys and focus changes.
    qApp->removeEventFilter(this);
    QDialog::hideEvent(e);
}

void TEntryForm::Keypressed() { QCoreApplication::processEvents(); }

void TEntryForm::AnzeigeAnwenderFelder_prim(QObject *) {}

// ---- keys --------------------------------------------------------------

bool TEntryForm::gehoertZuMir(QObject *o) const
{
    // True for any widget whose top-level window is this form; events of other windows pass
    // through untouched.
    auto *w = qobject_cast<QWidget *>(o);
    return w && w->window() == this;
}

bool TEntryForm::eventFilter(QObject *watched, QEvent *event)
{
    if (!gehoertZuMir(watched))
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // Entering and leaving of the reporting controls.
        const bool meldet = qobject_cast<TOvcPictureField *>(watched) || qobject_cast<QCheckBox *>(watched)
            || qobject_cast<QRadioButton *>(watched) || qobject_cast<QComboBox *>(watched)
            || qobject_cast<QPlainTextEdit *>(watched)
            || (FButtonsMelden && qobject_cast<QPushButton *>(watched));
        if (meldet) {
            if (event->type() == QEvent::FocusIn)
                PreEdit(watched);
            else
                PostEdit(watched);
        }
        break;
    }
    case QEvent::KeyPress: {
        // The form sees each key once: at the focused control (or at the form
        // itself when nothing of it has the focus).
        QWidget *fokus = focusWidget();
        // An application filter sees a key at each object it is passed on to. This test keeps only
        // the one at the focused widget, or at the form when none of its widgets holds the focus.
        if (watched != fokus && !(watched == this && (!fokus || !fokus->hasFocus())))
            break;
        auto *k = static_cast<QKeyEvent *>(event);
        // FTastenAus turns off only the Tab and Enter handling; Escape, the function keys and the
        // page keys still go to handleKey.
        if (!FTastenAus && handleDialogKey(k))
            return true;
        if (handleKey(k))
            return true;
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

bool TEntryForm::handleKey(QKeyEvent *k)
{
    // While an action is running, keys go to the control unchanged.
    if (FTasteAktiv)
        return false;
    FTasteAktiv = true;
    bool verbraucht = false;
    // Only Shift, Ctrl and Alt count, so a keypad or other flag does not block F5; any of the
    // three lets the key pass through unhandled.
    const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::NoModifier) {
        const int key = k->key();
        if (key == Qt::Key_Escape) {
            if (FMitEnde)
                EndeTaste();
            else
                Cancel(nullptr);
            // Escape is consumed. The page keys below are not, so the focused control still
            // receives them after the page action.
            verbraucht = true;
        } else if (key == Qt::Key_PageUp) {
            PgDnTaste();
        } else if (key == Qt::Key_PageDown) {
            PgUpTaste();
        } else if (key >= Qt::Key_F1 && key <= Qt::Key_F10) {
            FnTaste(key - Qt::Key_F1 + 1);
            verbraucht = true;
        }
    }
    FTasteAktiv = false;
    return verbraucht;
}

bool TEntryForm::handleDialogKey(QKeyEvent *k)
{
    const int key = k->key();
    // With FKeinTab set, Tab and Backtab are consumed; otherwise they pass on to Qt's focus
    // handling.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return FKeinTab;   // swallowed: the focus does not move
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Enter moves on only when FEnterWeiter is set and FKeinTab is not, and only from a picture
    // field, combo box or check box. Anywhere else Enter keeps its usual meaning.
    if (!FEnterWeiter || FKeinTab)
        return false;
    QWidget *fokus = focusWidget();
    const bool feld = qobject_cast<TOvcPictureField *>(fokus) || qobject_cast<QComboBox *>(fokus)
        || qobject_cast<QCheckBox *>(fokus);
    if (!feld)
        return false;
    if (k->modifiers() & Qt::ControlModifier) {
        // Ctrl+Enter keeps the meaning of Enter: the default button.
        for (QPushButton *b : findChildren<QPushButton *>()) {
            if (b->isDefault() && b->isEnabled() && b->isVisible()) {
                b->click();
                return true;
            }
        }
        return false;
    }
    // Plain Enter is handed to fokusWeiter and consumed, so no default button fires.
    fokusWeiter(fokus, true);
    return true;
}

} // namespace foundation
