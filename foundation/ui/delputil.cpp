/*
 * Builds modal message boxes from a bit set of buttons, toggles the wait cursor, and drives one
 * shared progress window held in gAnzeige. MessageDlgTitel does the work for message boxes, and
 * the Parent, Show and JaNein2 wrappers all call it. Ausgabe_Oeffnen or Balken_Oeffnen create the
 * progress window through oeffne if none exists. The display and percentage calls do nothing while
 * it is absent, and either Schliessen call deletes it and clears AnzeigeOffen. The opening, text
 * and percentage routines call NachrichtenVerarbeiten so the window repaints during a long job.
 */
#include "foundation/ui/delputil.h"

#include "foundation/ui/anzeige.h"
#include "foundation/ui/fnix_ui.h"
#include "foundation/ui/tpkern.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <cmath>

namespace foundation {
namespace {

// QPointer reads null once the window is destroyed, so every routine can test it before use.
QPointer<TAnzeige> gAnzeige;
// Whether Sanduhr has pushed an override cursor; this keeps pushes and restores paired, so
// repeated Sanduhr(true) calls stack only one cursor.
bool gSanduhr = false;

// One button choice: the MsgDlgBtn bit that selects it, the role Qt uses to place it, its caption,
// and the ModalResult returned when it is clicked.
struct Knopf {
    unsigned bit;
    QMessageBox::ButtonRole rolle;
    const char *text;
    int ergebnis;
};

// The buttons are added in table order, and the loop in MessageDlgTitel relies on the last button
// added being the only one when a single bit is set.
const Knopf kKnoepfe[] = {
    {mbYes, QMessageBox::YesRole, "&Ja", mrYes},
    {mbNo, QMessageBox::NoRole, "&Nein", mrNo},
    {mbOK, QMessageBox::AcceptRole, "OK", mrOk},
    {mbCancel, QMessageBox::RejectRole, "Abbrechen", mrCancel},
    {mbAbort, QMessageBox::RejectRole, "&Abbrechen", mrAbort},
    {mbRetry, QMessageBox::AcceptRole, "&Wiederholen", mrRetry},
    {mbIgnore, QMessageBox::AcceptRole, "&Ignorieren", mrIgnore},
};

// Caption used when the caller passes an empty title; Custom falls back to the application name.
QString titelDesTyps(MsgDlgType t)
{
    switch (t) {
    case MsgDlgType::Warning: return QStringLiteral("Warnung");
    case MsgDlgType::Error: return QStringLiteral("Fehler");
    case MsgDlgType::Information: return QStringLiteral("Information");
    case MsgDlgType::Confirmation: return QStringLiteral("Bestätigen");
    default: return QApplication::applicationName();
    }
}

QMessageBox::Icon iconDesTyps(MsgDlgType t)
{
    switch (t) {
    case MsgDlgType::Warning: return QMessageBox::Warning;
    case MsgDlgType::Error: return QMessageBox::Critical;
    case MsgDlgType::Information: return QMessageBox::Information;
    case MsgDlgType::Confirmation: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
    }
}

// Screen used for positioning: the widget's own screen, else the primary screen. The result can
// still be null if no screen exists.
QScreen *bildschirm(QWidget *w)
{
    return w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
}

} // namespace

int MessageDlgTitel(QWidget *Parent, const QString &Titel, const QString &Msg, MsgDlgType DlgType,
                    unsigned Buttons)
{
    // The box starts with no buttons (NoButton), so only the ones chosen by the bit set appear.
    QMessageBox box(iconDesTyps(DlgType), Titel.isEmpty() ? titelDesTyps(DlgType) : Titel, Msg,
                    QMessageBox::NoButton, Parent);
    // An empty set would leave the box without a button to press, so it becomes a single OK.
    if (Buttons == 0)
        Buttons = mbOK;
    QAbstractButton *escape = nullptr;
    QAbstractButton *nein = nullptr;
    QAbstractButton *einzig = nullptr;
    int anzahl = 0;
    // Maps each added button back to its ModalResult, since clickedButton gives only the widget.
    std::vector<std::pair<QAbstractButton *, int>> ergebnisse;
    for (const Knopf &k : kKnoepfe) {
        if (!(Buttons & k.bit))
            continue;
        QPushButton *b = box.addButton(QString::fromUtf8(k.text), k.rolle);
        ergebnisse.emplace_back(b, k.ergebnis);
        if (k.ergebnis == mrCancel)
            escape = b;
        if (k.ergebnis == mrNo)
            nein = b;
        einzig = b;
        ++anzahl;
    }
    // Escape goes to Cancel if present, else No, else the one button when exactly one was added.
    // For example, mbYes|mbNo escapes to No, while mbYes|mbOK sets no escape button.
    if (!escape)
        escape = nein ? nein : (anzahl == 1 ? einzig : nullptr);
    if (escape)
        box.setEscapeButton(escape);
    // Without this flag, a parent window kept on top would hide the box behind it.
    if (Parent && (Parent->window()->windowFlags() & Qt::WindowStaysOnTopHint))
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // adjustSize runs first so that size() below is the final size used for centring.
    box.adjustSize();
    if (Parent) {
        const QRect p = Parent->window()->frameGeometry();
        const QSize s = box.size();
        const QRect sg = bildschirm(Parent) ? bildschirm(Parent)->geometry() : QRect();
        // Centred on the parent's frame: a parent at x 100 with width 800 and a box of width 300
        // gives left 100 + 250 = 350.
        int left = p.left() + (p.width() - s.width()) / 2;
        int top = p.top() + (p.height() - s.height()) / 2;
        // A negative coordinate keeps the default (screen centre) position.
        if (left < 0)
            left = sg.left() + (sg.width() - s.width()) / 2;
        if (top < 0)
            top = sg.top() + (sg.height() - s.height()) / 2;
        box.move(left, top);
    }
    box.exec();
    QAbstractButton *geklickt = box.clickedButton();
    for (const auto &[b, ergebnis] : ergebnisse)
        if (b == geklickt)
            return ergebnis;
    // Reached when the clicked button matches none of the added ones; the result is then Cancel if
    // an escape button was set, else None.
    return escape ? mrCancel : mrNone;
}

// The last argument (help context) is not used; the caption comes from the type.
int MessageDlgParent(QWidget *Parent, const QString &Msg, MsgDlgType DlgType, unsigned Buttons, int)
{
    return MessageDlgTitel(Parent, QString(), Msg, DlgType, Buttons);
}

void ShowMessageParent(QWidget *Parent, const QString &Msg)
{
    MessageDlgParent(Parent, Msg, MsgDlgType::Information, mbOK, 0);
}

void ShowMessageMain(const QString &Msg) { ShowMessageParent(hauptform, Msg); }

bool JaNein2(QWidget *Parent, const QString &Msg)
{
    // The focused widget may be destroyed while the box runs, so focus is restored only if it
    // still exists.
    QPointer<QWidget> fokus = QApplication::focusWidget();
    const bool ja = MessageDlgParent(Parent, Msg, MsgDlgType::Confirmation, mbYes | mbNo, 0) == mrYes;
    if (fokus)
        fokus->setFocus(Qt::OtherFocusReason);
    return ja;
}

// The flag makes calls idempotent: On twice pushes one cursor, and Off twice restores once.
void Sanduhr(bool On)
{
    if (On && !gSanduhr)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!On && gSanduhr)
        QApplication::restoreOverrideCursor();
    gSanduhr = On;
}

// ---- progress window -----------------------------------------------------

TAnzeige *AnzeigeFenster() { return gAnzeige.data(); }

// Creates the shared window only when none exists, and resets AnzeigeAbbruch only then. A second
// open call reuses the window and keeps any pending stop request.
static TAnzeige *oeffne()
{
    if (!gAnzeige) {
        gAnzeige = new TAnzeige(hauptform);
        AnzeigeOffen = true;
        AnzeigeAbbruch = false;
    }
    return gAnzeige;
}

static void setzeTitel(TAnzeige *a, const QString &Titel)
{
    if (!Titel.isEmpty())
        a->setWindowTitle(Titel);
}

// Text mode: the window is Zeilen lines of kZeilenHoehe plus 8 pixels high, so 3 lines give 3 *
// kZeilenHoehe + 8. It is centred over hauptform before being shown.
void Ausgabe_Oeffnen(const QString &Titel, std::uint8_t Zeilen)
{
    TAnzeige *a = oeffne();
    // Qt scales logical pixels itself; the height is for all requested lines.
    a->setFixedSize(TAnzeige::kBreite, Zeilen * TAnzeige::kZeilenHoehe + 8);
    a->Zentrieren();
    setzeTitel(a, Titel);
    a->show();
    a->ZeilenEinrichten(Zeilen);
    a->show();
    NachrichtenVerarbeiten();
}

void Ausgabe_Anzeigen(std::uint8_t Zeile, const QString &Text)
{
    if (!gAnzeige)
        return;
    gAnzeige->SetzeZeile(Zeile, Text);
    // repaint paints at once rather than queuing, so the line is visible even before the event
    // processing that follows.
    gAnzeige->repaint();
    NachrichtenVerarbeiten();
}

void Ausgabe_Schliessen()
{
    if (!gAnzeige)
        return;
    gAnzeige->Schliessen();
    // Deleting the window makes the QPointer null, so later calls see no window.
    delete gAnzeige.data();
    AnzeigeOffen = false;
}

void Balken_Oeffnen(const QString &Titel)
{
    TAnzeige *a = oeffne();
    // Bar mode: the window is 20 pixels larger than the meter in each direction, with the meter
    // placed at a 10-pixel margin.
    a->setFixedSize(TAnzeige::kMeterBreite + 20, TAnzeige::kMeterHoehe + 20);
    a->OvcMeter()->setGeometry(10, 10, TAnzeige::kMeterBreite, TAnzeige::kMeterHoehe);
    a->OvcMeter()->setValue(0);
    a->OvcMeter()->show();
    a->Zentrieren();
    setzeTitel(a, Titel);
    a->show();
    NachrichtenVerarbeiten();
}

void Balken_Max(std::int32_t Max)
{
    if (gAnzeige)
        gAnzeige->BalkenMax = Max;
}

void Balken_Ist(std::int32_t Ist)
{
    // Without a maximum (0) no percentage can be formed, so the call is ignored instead of
    // dividing by zero.
    if (!gAnzeige || gAnzeige->BalkenMax == 0)
        return;
    // The percentage is truncated towards zero and clamped to int16. Ist 250 with BalkenMax 1000
    // gives 25; Ist -5 gives -0.5, which truncates to 0.
    const double prozent = std::trunc(double(Ist) * 100.0 / gAnzeige->BalkenMax);
    Balken_Prozent(std::int16_t(std::clamp(prozent, -32768.0, 32767.0)));
}

void Balken_Prozent(std::int16_t Prozent)
{
    if (!gAnzeige)
        return;
    // The meter shows the percentage modulo 101 (101 shows 0); below 0 shows 0.
    const int wert = std::max(0, Prozent % 101);
    gAnzeige->OvcMeter()->setValue(wert);
    gAnzeige->OvcMeter()->repaint();
    NachrichtenVerarbeiten();
}

// Same as Ausgabe_Schliessen with the meter hidden first; either close routine ends either mode,
// since both delete the one window.
void Balken_Schliessen()
{
    if (!gAnzeige)
        return;
    gAnzeige->OvcMeter()->hide();
    gAnzeige->Schliessen();
    delete gAnzeige.data();
    AnzeigeOffen = false;
}

// Hides the window without destroying it: AnzeigeOffen stays true and later updates still reach
// the window.
void Balken_hide()
{
    if (gAnzeige)
        gAnzeige->hide();
}

void Balken_show()
{
    if (gAnzeige)
        gAnzeige->show();
}

// Adds or removes a strip below the current content, as tall as the button plus 8. The early
// return when visibility already matches keeps the height from changing twice.
void Anzeige_AbbruchZeigen(bool zeigen)
{
    TAnzeige *a = gAnzeige;
    if (!a)
        return;
    QPushButton *b = a->Button1();
    if (zeigen == b->isVisible())
        return;
    const int extra = b->sizeHint().height() + 8;
    const QSize s = a->size();
    if (zeigen) {
        a->setFixedSize(s.width(), s.height() + extra);
        b->setEnabled(true);
        // The button is centred horizontally at the old bottom edge, which is the top of the new
        // strip.
        b->move((s.width() - b->sizeHint().width()) / 2, s.height());
        b->resize(b->sizeHint());
        b->show();
    } else {
        b->hide();
        a->setFixedSize(s.width(), s.height() - extra);
    }
}

} // namespace foundation
