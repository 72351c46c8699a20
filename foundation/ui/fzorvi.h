#pragma once
// TFZorvi (module Qform): base class of the main windows of elsterlink and QX.
// It gives the window its standard size, the logo in the middle, command
// dispatch by program-function number with a busy state and an error guard,
// the help hook, the remembered window position and the standby refusal.
//
// A program's window derives from it, overrides Setup and Kommando, and gives
// each menu action its program-function number in the dynamic property
// "helpContext" (menuepunkt does both). Triggering such an action runs
// Kommando(nr) while the window is busy; a second command meanwhile is
// ignored and the window refuses to close. An exception leaving Kommando is
// shown through the Ui and the program goes on.
//
// The system-menu entries of the Windows original ("&Info" 1111,
// "&Fensterposition speichern" 2222) are the actions aktionInfo() and
// aktionFensterposition(), offered in the context menu of the menu bar and
// of the window's client area.

#include "foundation/sysinfo.h"

#include <QLabel>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace platform::sys {
class StandbySperre;
}

namespace foundation {

class TFZorvi : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kInfoBefehl = 1111;
    static constexpr int kPositionBefehl = 2222;
    // The name of the dynamic property holding an action's program-function number.
    static constexpr const char *kHelpContext = "helpContext";

    explicit TFZorvi(QWidget *parent = nullptr);
    ~TFZorvi() override;

    // Called once at the first activation.
    virtual void Setup() {}
    // Runs program function nr.
    virtual void Kommando(int nr) {}

    // The first-activation work; later calls do nothing.
    void InitActivate();

    // A menu action with program-function number nr; `klick` (optional) is
    // the action's own handler, run after the command.
    QAction *menuepunkt(QMenu *menu, const QString &text, int nr, std::function<void()> klick = {});
    // Makes an existing action dispatch the number in its "helpContext"
    // property; verbindeMenues does it for every action of the menu bar.
    void verbindeAktion(QAction *aktion, std::function<void()> klick = {});
    void verbindeMenues();
    // The click of a menu action (the dispatch with busy state and guard).
    void MenueKlick(QAction *aktion);

    bool beschaeftigt() const { return FBeschaeftigt; }
    bool initialisiert() const { return FInitialisiert; }

    // Logo.
    QLabel *logo() const { return FLogo; }
    int logoNr() const { return FLogoNr; }
    QString logodatei() const { return FLogodatei; }
    void setLogodatei(const QString &pfad) { FLogodatei = pfad; }
    void AnzeigeLogo(QLabel *image);
    void LadeLogo(int nr);

    // Close query: false while a command runs.
    bool AQuery() const { return !FBeschaeftigt; }
    // Help hook: for the commands "context" (1) and "context popup" (8) shows
    // topic data. Always false; callHelp becomes false.
    bool AppHelp(int command, int data, bool &callHelp);
    // The system-menu commands 1111 (information report) and 2222 (position).
    void wmSysCommand(int befehl);

    // Window position file: folder (konf[9] by default) + "FP" + program name + ".ini".
    QString positionsdatei() const;
    void setPositionsverzeichnis(const QString &ordner) { FPositionsverzeichnis = ordner; }
    bool positionMerken() const { return FPositionMerken; }
    void LiesFensterposition();
    void SchreibFensterposition();
    void UmschaltenFensterposition();
    void MenueFensterposition();

    QAction *aktionInfo() const { return FAktionInfo; }
    QAction *aktionFensterposition() const { return FAktionPosition; }
    // What the context menu in place of the system menu offers.
    QList<QAction *> systemAktionen() const;

    // The main window (set at the first activation).
    static TFZorvi *hauptform();
    // Where the information report goes; default: a message through the Ui.
    static void setSysteminfoAusgabe(std::function<void(const QList<InfoZeile> &)> ausgabe);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void platziereLogo(int obenAbzug);
    void zeigeLogoSicher();

    QPointer<QLabel> FLogo;
    int FLogoNr = 0;
    bool FBeschaeftigt = false;
    bool FInitialisiert = false;
    bool FPositionMerken = false;
    bool FLogoFehlerGezeigt = false;
    QString FLogodatei;
    QString FPositionsverzeichnis;
    QAction *FAktionInfo = nullptr;
    QAction *FAktionPosition = nullptr;
    bool FPositionImMenue = false;
    std::unique_ptr<platform::sys::StandbySperre> FStandby;
};

} // namespace foundation
