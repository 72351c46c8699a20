#pragma once
// Message boxes centred over a window, the wait cursor, and the progress
// window routines (text mode with up to eight lines, or a percentage bar).

#include <QString>

#include <cstdint>

class QWidget;

namespace foundation {

class TAnzeige;

enum class MsgDlgType { Warning, Error, Information, Confirmation, Custom };

// Buttons of a message box (a set: combine with |).
enum MsgDlgBtn : unsigned {
    mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbAbort = 16, mbRetry = 32, mbIgnore = 64
};

// Modal results.
enum ModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7
};

// A modal box over Parent (always on top when Parent is); the modal result.
// Escape and the close box give Cancel, else No, else the single button.
int MessageDlgParent(QWidget *Parent, const QString &Msg, MsgDlgType DlgType, unsigned Buttons, int HelpCtx);
// The same with a caption of the caller's choice (empty: by the type).
int MessageDlgTitel(QWidget *Parent, const QString &Titel, const QString &Msg, MsgDlgType DlgType,
                    unsigned Buttons);
void ShowMessageParent(QWidget *Parent, const QString &Msg);
// Over the program's main window (`hauptform`).
void ShowMessageMain(const QString &Msg);
// Yes/No; true for Yes. The focus returns to where it was.
bool JaNein2(QWidget *Parent, const QString &Msg);
// Wait cursor on or off.
void Sanduhr(bool On);

// Progress window state.
inline bool AnzeigeOffen = false;
// The user asked to stop ("&Abbruch" or Escape); cleared on closing.
inline bool AnzeigeAbbruch = false;
// The window while it is open.
TAnzeige *AnzeigeFenster();

void Ausgabe_Oeffnen(const QString &Titel, std::uint8_t Zeilen);
void Ausgabe_Anzeigen(std::uint8_t Zeile, const QString &Text);
void Ausgabe_Schliessen();
void Balken_Oeffnen(const QString &Titel);
void Balken_Max(std::int32_t Max);
void Balken_Ist(std::int32_t Ist);
void Balken_Prozent(std::int16_t Prozent);
void Balken_Schliessen();
void Balken_hide();
void Balken_show();
// Shows the "&Abbruch" button of the open window, for jobs that test
// AnzeigeAbbruch.
void Anzeige_AbbruchZeigen(bool zeigen);

} // namespace foundation
