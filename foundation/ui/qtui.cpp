/*
 * Implements the Ui interface on top of the program's dialog and progress routines. Boxes open
 * over hauptform, progress goes either to a text window or to a bar, and pump hands control to the
 * message processing helper.
 */
#include "foundation/ui/qtui.h"

#include "foundation/netzwerk.h"
#include "foundation/ui/d_netz.h"
#include "foundation/ui/delputil.h"
#include "foundation/ui/fnix_ui.h"
#include "foundation/ui/helpwindow.h"
#include "foundation/ui/tpkern.h"

#include <QtGlobal>

namespace foundation {

QtUi::QtUi()
{
    // Creating the QtUi also registers the help window and the conflict dialog.
    installiereHilfeFenster();
    setKonfliktDialog(netz_konfliktdialog);
}

void QtUi::message(const QString &title, const QString &text, MessageKind kind)
{
    MsgDlgType typ = MsgDlgType::Information;
    if (kind == MessageKind::Warning)
        typ = MsgDlgType::Warning;
    else if (kind == MessageKind::Error)
        typ = MsgDlgType::Error;
    else if (kind == MessageKind::Confirmation)
        typ = MsgDlgType::Confirmation;
    // The progress bar is hidden while the box is open and shown again afterwards.
    Balken_hide();
    MessageDlgTitel(hauptform, title, text, typ, mbOK);
    Balken_show();
}

bool QtUi::question(const QString &title, const QString &text)
{
    Balken_hide();
    const bool ja = MessageDlgTitel(hauptform, title, text, MsgDlgType::Confirmation, mbYes | mbNo) == mrYes;
    Balken_show();
    return ja;
}

void QtUi::progressOpen(const QString &title, int lines)
{
    // balken_ remembers which progress window is open, so progressClose closes the matching one.
    balken_ = false;
    // Line counts are clamped to 0..255 to fit the byte parameter.
    Ausgabe_Oeffnen(title, std::uint8_t(qBound(0, lines, 255)));
    Anzeige_AbbruchZeigen(true);
}

void QtUi::progressLine(int line, const QString &text)
{
    // Lines outside 1..255 are ignored rather than wrapped.
    if (line >= 1 && line <= 255)
        Ausgabe_Anzeigen(std::uint8_t(line), text);
}

void QtUi::progressBarOpen(const QString &title)
{
    balken_ = true;
    Balken_Oeffnen(title);
    Anzeige_AbbruchZeigen(true);
}

void QtUi::progressPercent(int percent) { Balken_Prozent(std::int16_t(qBound(-32768, percent, 32767))); }

void QtUi::progressClose()
{
    if (balken_)
        Balken_Schliessen();
    else
        Ausgabe_Schliessen();
}

bool QtUi::progressAborted() const { return AnzeigeAbbruch; }

void QtUi::pump() { NachrichtenVerarbeiten(); }

} // namespace foundation
