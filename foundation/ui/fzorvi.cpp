/*
 * Implements the main-window base. The first show or activation runs InitActivate once: it
 * registers the window as the global main window, connects menu actions, shows the logo, restores
 * the saved position and takes the standby lock. MenueKlick sends an action's program-function
 * number to Kommando under a busy flag that blocks a second command and closing. It turns
 * exceptions into messages and then runs the action's own handler from g_klicks. The existence of
 * the position file means the position is remembered.
 */
#include "foundation/ui/fzorvi.h"

#include "foundation/fnix_globals.h"
#include "foundation/hdinit.h"
#include "foundation/hilfe.h"
#include "foundation/ui.h"
#include "foundation/ui/logo.h"
#include "platform/fs/path.h"
#include "platform/ini/inifile.h"
#include "platform/sys/standby.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>

#include <map>

namespace foundation {

namespace {

// Set by InitActivate; the destructor clears it only while it still points to that window.
TFZorvi *g_hauptform = nullptr;
std::function<void(const QList<InfoZeile> &)> g_infoAusgabe;
// Own click handlers of the menu actions, run after the command.
std::map<const QAction *, std::function<void()>> g_klicks;

// Marks an action already connected to MenueKlick, so repeated verbindeAktion or verbindeMenues
// calls never connect it twice and run one click's command twice.
const char *const kVerbunden = "fzorviVerbunden";

// Message title: the window title, or the application name when the window has none.
QString fehlertitel(const QWidget *w)
{
    return w->windowTitle().isEmpty() ? QCoreApplication::applicationName() : w->windowTitle();
}

} // namespace

TFZorvi::TFZorvi(QWidget *parent) : QMainWindow(parent), FStandby(std::make_unique<platform::sys::StandbySperre>())
{
    move(0, 0);
    setBackgroundRole(QPalette::Window);

    const QScreen *schirm = QGuiApplication::primaryScreen();
    // At 96 logical DPI the window starts at 640×480; at any other DPI, or with no screen, at
    // 800×600.
    QSize groesse = (schirm && qRound(schirm->logicalDotsPerInch()) == 96) ? QSize(640, 480) : QSize(800, 600);
    // Never taller than the screen's free area (task bars and panels excluded).
    if (schirm && schirm->availableGeometry().height() < groesse.height())
        groesse.setHeight(schirm->availableGeometry().height());
    resize(groesse);

    auto *client = new QWidget(this);
    setCentralWidget(client);
    FLogo = new QLabel(client);
    FLogo->setObjectName(QStringLiteral("Image1"));
    FLogo->setScaledContents(false);
    FLogo->setAlignment(Qt::AlignCenter);

    FLogodatei = QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kLogodateiName));

    FAktionInfo = new QAction(QStringLiteral("&Info"), this);
    // Both actions go through wmSysCommand with the system-menu numbers, like the system-menu
    // commands themselves.
    connect(FAktionInfo, &QAction::triggered, this, [this] { wmSysCommand(kInfoBefehl); });
    FAktionPosition = new QAction(QStringLiteral("&Fensterposition speichern"), this);
    FAktionPosition->setCheckable(true);
    connect(FAktionPosition, &QAction::triggered, this, [this] { wmSysCommand(kPositionBefehl); });
}

TFZorvi::~TFZorvi()
{
    // The position is written only after a completed first activation; a window that never got
    // there leaves the file as it is.
    if (FInitialisiert)
        SchreibFensterposition();
    if (g_hauptform == this)
        g_hauptform = nullptr;
}

TFZorvi *TFZorvi::hauptform() { return g_hauptform; }

void TFZorvi::setSysteminfoAusgabe(std::function<void(const QList<InfoZeile> &)> ausgabe)
{
    g_infoAusgabe = std::move(ausgabe);
}

void TFZorvi::InitActivate()
{
    // showEvent and every activation call this, so only the first call may do the work.
    if (FInitialisiert)
        return;
    g_hauptform = this;
    // In place of the system menu: the context menus of menu bar and client
    // area. A menu bar draws every action it holds, so its context menu is
    // built on request instead of from its actions.
    menuBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(menuBar(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu::exec(systemAktionen(), menuBar()->mapToGlobal(pos), nullptr, menuBar());
    });
    if (QWidget *w = centralWidget()) {
        w->setContextMenuPolicy(Qt::ActionsContextMenu);
        w->addAction(FAktionInfo);
    }
    // Setup runs before the menus are connected, so actions it adds to the menu bar with a
    // helpContext property are wired by verbindeMenues.
    Setup();
    verbindeMenues();
    // 0 matches neither logo number 1 nor 2, so the first AnzeigeLogo that finds a logo file
    // always loads it.
    FLogoNr = 0;
    if (FLogo)
        zeigeLogoSicher();
    MenueFensterposition();
    LiesFensterposition();
    FStandby->sperren(QCoreApplication::applicationName(),
                      QStringLiteral("Für Standby / Ruhezustand bitte dieses Programm beenden!"));
    // Set last, so resizeEvent leaves the logo alone and the destructor writes no position while
    // setup is still running.
    FInitialisiert = true;
}

void TFZorvi::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    InitActivate();
}

void TFZorvi::changeEvent(QEvent *event)
{
    // An activation can come before showEvent; either path ends in the one-time InitActivate.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        InitActivate();
    QMainWindow::changeEvent(event);
}

// ---- menu commands -------------------------------------------------------

QAction *TFZorvi::menuepunkt(QMenu *menu, const QString &text, int nr, std::function<void()> klick)
{
    auto *aktion = menu->addAction(text);
    // MenueKlick reads this number; 0 makes the action run only its own handler.
    aktion->setProperty(kHelpContext, nr);
    verbindeAktion(aktion, std::move(klick));
    return aktion;
}

void TFZorvi::verbindeAktion(QAction *aktion, std::function<void()> klick)
{
    if (klick) {
        // A handler given again for the same action replaces the earlier one.
        g_klicks[aktion] = std::move(klick);
        // The entry is erased when the action is destroyed, so a later action at the same address
        // does not inherit the handler.
        connect(aktion, &QObject::destroyed, [aktion] { g_klicks.erase(aktion); });
    }
    if (aktion->property(kVerbunden).toBool())
        return;
    aktion->setProperty(kVerbunden, true);
    connect(aktion, &QAction::triggered, this, [this, aktion] { MenueKlick(aktion); });
}

void TFZorvi::verbindeMenues()
{
    // gehe captures itself by reference to recurse, which needs a std::function rather than auto.
    std::function<void(const QList<QAction *> &)> gehe = [&](const QList<QAction *> &aktionen) {
        for (QAction *a : aktionen) {
            // Submenus are walked recursively; only leaf actions that carry a helpContext property
            // are connected.
            if (a->menu())
                gehe(a->menu()->actions());
            else if (a->property(kHelpContext).isValid())
                verbindeAktion(a);
        }
    };
    gehe(menuBar()->actions());
}

void TFZorvi::MenueKlick(QAction *aktion)
{
    const int nr = aktion->property(kHelpContext).toInt();
    const auto eigen = g_klicks.find(aktion);
    // klick is a copy, so it remains callable even if the command erases the action's map entry.
    const std::function<void()> klick = eigen != g_klicks.end() ? eigen->second : std::function<void()>();
    if (nr != 0) {
        // A click during a running command is dropped entirely, its own handler included.
        if (FBeschaeftigt)
            return; // one command at a time
        if (FLogo)
            FLogo->hide();
        // Repaints now so the hidden logo disappears before a long command blocks the event loop.
        repaint();
        // F1 later passes this number to help.
        DialogHelpId = nr;
        FBeschaeftigt = true;
        // Nothing may leave a command into the event loop.
        try {
            Kommando(nr);
        } catch (const std::exception &e) {
            ui().message(fehlertitel(this), QString::fromUtf8(e.what()), MessageKind::Error);
        } catch (...) {
            ui().message(fehlertitel(this), QStringLiteral("Unbekannter Fehler im Programmteil %1").arg(nr),
                         MessageKind::Error);
        }
        // Reset after a normal return and after a caught exception alike, so a failed command does
        // not leave the window busy.
        FBeschaeftigt = false;
        if (FLogo)
            FLogo->show();
    }
    // The own handler runs even when nr is 0; here only std::exception is caught.
    if (klick) {
        try {
            klick();
        } catch (const std::exception &e) {
            ui().message(fehlertitel(this), QString::fromUtf8(e.what()), MessageKind::Error);
        }
    }
}

void TFZorvi::closeEvent(QCloseEvent *event)
{
    // While a command runs the close is ignored and the window stays open.
    if (!AQuery()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// ---- help ----------------------------------------------------------------

bool TFZorvi::AppHelp(int command, int data, bool &callHelp)
{
    callHelp = false;
    // Every other command number shows nothing; the result is false either way.
    if (command == 1 || command == 8)
        hilfe(0, nullptr, std::uint16_t(data));
    return false;
}

void TFZorvi::keyPressEvent(QKeyEvent *event)
{
    // Only F1 without modifiers; with a modifier the key goes on to QMainWindow.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        bool callHelp = true;
        AppHelp(1, DialogHelpId, callHelp);
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TFZorvi::wmSysCommand(int befehl)
{
    if (befehl == kInfoBefehl) {
        const QList<InfoZeile> zeilen = systeminfo_zeilen(sammle_sysinfo(flag_dosdruck));
        if (g_infoAusgabe)
            g_infoAusgabe(zeilen);
        else
            ui().message(QStringLiteral("Systeminformation"), systeminfo_text(zeilen), MessageKind::Information);
    } else if (befehl == kPositionBefehl) {
        UmschaltenFensterposition();
    }
}

// ---- logo ----------------------------------------------------------------

void TFZorvi::zeigeLogoSicher()
{
    // A damaged logo file is reported once; the window works on without it.
    try {
        AnzeigeLogo(FLogo);
    } catch (const std::exception &e) {
        // Shown once per window; later failures, such as on another resize, stay silent.
        if (!FLogoFehlerGezeigt)
            ui().message(QStringLiteral("Hinweis"), QString::fromUtf8(e.what()), MessageKind::Warning);
        FLogoFehlerGezeigt = true;
    }
}

void TFZorvi::AnzeigeLogo(QLabel *image)
{
    if (!image)
        return;
    const QString datei = platform::fs::findExisting(FLogodatei);
    // Without a logo file the built-in logo is drawn at logoGroesse and centred in the client
    // area, on every call.
    if (datei.isEmpty() || !QFileInfo(datei).isFile()) {
        // The suite's own logo.
        const QSize g = logoGroesse();
        image->resize(g);
        const QSize client = centralWidget() ? centralWidget()->size() : size();
        image->move((client.width() - g.width()) / 2, (client.height() - g.height()) / 2);
        QImage bild(g, QImage::Format_RGB32);
        LogoOeffnen();
        LogoZeichnen(&bild);
        image->setPixmap(QPixmap::fromImage(bild));
        return;
    }
    // Logo 2 when the window is wider than 1200 or taller than 900, otherwise logo 1; e.g. 800×600
    // gives 1. It reloads only when the number changes.
    const int nr = (width() > 1200 || height() > 900) ? 2 : 1;
    if (FLogoNr != nr)
        LadeLogo(nr);
}

void TFZorvi::LadeLogo(int nr)
{
    const QString datei = platform::fs::findExisting(FLogodatei);
    // When findExisting finds nothing, the configured path is passed on unchanged.
    const LogoBild bild = lies_logodatei(datei.isEmpty() ? FLogodatei : datei, nr);
    if (bild.art == kLogoArtNichtUnterstuetzt) {
        ui().message(QStringLiteral("Hinweis"), QStringLiteral("Logo nicht unterstützt"), MessageKind::Information);
        // FLogoNr is set before returning, so the notice appears once per logo number, not on
        // every resize.
        FLogoNr = nr;
        return;
    }
    // Other kinds return without setting FLogoNr, so the next call tries to load again.
    if (bild.art != kLogoArtJpeg)
        return;
    QImage jpeg;
    if (!jpeg.loadFromData(bild.daten, "JPEG")) {
        FLogoNr = nr; // do not ask again on every resize
        throw LogoFehler(QStringLiteral("Das Logo in %1 ist kein lesbares JPEG-Bild.").arg(FLogodatei).toStdString());
    }
    if (FLogo) {
        FLogo->setPixmap(QPixmap::fromImage(jpeg));
        FLogo->resize(jpeg.size());
        // Placed without offset here; resizeEvent places it 5 pixels above the centre.
        platziereLogo(0);
    }
    FLogoNr = nr;
}

void TFZorvi::platziereLogo(int obenAbzug)
{
    if (!FLogo)
        return;
    const QSize client = centralWidget() ? centralWidget()->size() : size();
    // Centred in the client area, then raised by obenAbzug; e.g. a 640×480 client, a 200×100 logo
    // and obenAbzug 5 give (220, 185).
    FLogo->move((client.width() - FLogo->width()) / 2, (client.height() - FLogo->height()) / 2 - obenAbzug);
}

void TFZorvi::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Before the first activation the logo is left alone; InitActivate shows it.
    if (!FInitialisiert || !FLogo)
        return;
    zeigeLogoSicher();
    platziereLogo(5);
}

// ---- window position -----------------------------------------------------

QString TFZorvi::positionsdatei() const
{
    // Folder order: the one from setPositionsverzeichnis, then konfPfad(9), then the program's own
    // folder.
    QString ordner = FPositionsverzeichnis;
    if (ordner.isEmpty())
        ordner = konfPfad(9);
    if (ordner.isEmpty())
        ordner = QCoreApplication::applicationDirPath();
    const QString programm = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    // E.g. a program file prog.exe gives FPprog.ini in that folder.
    return platform::fs::resolve(QDir(ordner).filePath(QStringLiteral("FP") + programm + QStringLiteral(".ini")));
}

QList<QAction *> TFZorvi::systemAktionen() const
{
    // The information action is always offered; the position action only after
    // MenueFensterposition.
    QList<QAction *> aktionen{FAktionInfo};
    if (FPositionImMenue)
        aktionen << FAktionPosition;
    return aktionen;
}

void TFZorvi::MenueFensterposition()
{
    FPositionImMenue = true;
    // Added only once, so repeated calls do not duplicate the entry in the client-area context
    // menu.
    if (QWidget *w = centralWidget(); w && !w->actions().contains(FAktionPosition))
        w->addAction(FAktionPosition);
    FAktionPosition->setChecked(platform::fs::fileExists(positionsdatei()));
}

void TFZorvi::LiesFensterposition()
{
    // Without a position file the window keeps its place and remembering is off.
    FPositionMerken = false;
    const QString datei = positionsdatei();
    if (!platform::fs::fileExists(datei))
        return;
    platform::ini::IniFile ini(datei);
    ini.load();
    const int x = ini.readInteger(QStringLiteral("FORM"), QStringLiteral("x"), 0);
    const int y = ini.readInteger(QStringLiteral("FORM"), QStringLiteral("y"), 0);
    const QScreen *schirm = screen() ? screen() : QGuiApplication::primaryScreen();
    // Without a screen, a 65536-pixel desktop is assumed.
    const QRect desktop = schirm ? schirm->virtualGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    QPoint p = pos();
    // Each coordinate is taken only if it is below the desktop size; e.g. x 5000 on a 1920-wide
    // desktop keeps the current x.
    if (x < desktop.width())
        p.setX(x);
    if (y < desktop.height())
        p.setY(y);
    move(p);
    FPositionMerken = true;
}

void TFZorvi::SchreibFensterposition()
{
    const QString datei = positionsdatei();
    // Remembering writes x and y; not remembering deletes the file, so the next start reads
    // remembering as off.
    if (FPositionMerken) {
        platform::ini::IniFile ini(datei);
        ini.load();
        ini.writeInteger(QStringLiteral("FORM"), QStringLiteral("x"), x());
        ini.writeInteger(QStringLiteral("FORM"), QStringLiteral("y"), y());
        const auto fehler = ini.save();
        Q_UNUSED(fehler); // the position is a convenience; a read-only folder is no error
    } else if (platform::fs::fileExists(datei)) {
        QFile::remove(datei);
    }
}

void TFZorvi::UmschaltenFensterposition()
{
    // Toggles, writes or deletes the file at once, then sets the check mark to match.
    FPositionMerken = !FPositionMerken;
    SchreibFensterposition();
    FAktionPosition->setChecked(FPositionMerken);
}

} // namespace foundation
