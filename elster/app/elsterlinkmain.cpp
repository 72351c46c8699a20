/*
 * Builds the main window of elsterlink: the menu, the installation's configuration and start
 * values, then the job frame and the filing jobs that run on it. Menu items carry program-function
 * numbers, and Kommando turns them into calls on the jobs; help and end run their own lambdas
 * instead. The protocol output can be swapped later, which rebuilds the frame and points the jobs
 * at the new one. On closing, the user may first be asked about ending the connection, and then
 * the base window handles the close.
 */
#include "elster/app/elsterlinkmain.h"

#include "elster/app/auftraege_werte.h"
#include "elster/app/startwerte.h"
#include "elster/core/einstellungen.h"
#include "elster/core/protokoll.h"
#include "foundation/ausgabe.h"
#include "foundation/hdinit.h"
#include "foundation/hilfe.h"
#include "foundation/ui.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>

namespace elster_app {

TfElsterlinkMain::TfElsterlinkMain(const QStringList &argumente, QWidget *parent)
    : TFZorvi(parent)
{
    setWindowTitle(QStringLiteral("ELSTER - Datenübermittlung"));
    // The menu is built first because FormCreate hides the debug submenu, and baueMenue is what
    // sets that pointer.
    baueMenue();
    FormCreate(argumente);
    // The frame is built after FormCreate because its signature part reads the configuration
    // folder konf[1] and the ISO-8859-1 start switch, which FormCreate sets.
    FRahmen = std::make_unique<Uebertragungsrahmen>(*FAusgabe, FPasswort);
    // The jobs take the frame, so they are made last.
    FAuftraege = std::make_unique<Auftraege>(*FRahmen, this);
}

TfElsterlinkMain::~TfElsterlinkMain() = default;

void TfElsterlinkMain::setProtokollAusgabe(ProtokollAusgabe *ausgabe)
{
    // A null output falls back to the built-in printer protocol.
    FAusgabe = ausgabe ? ausgabe : &FDrucker;
    // The frame keeps the output it was built with, so a new output needs a new frame.
    FRahmen = std::make_unique<Uebertragungsrahmen>(*FAusgabe, FPasswort);
    // The jobs keep their hooks; only the frame they run on is new.
    FAuftraege->setze_rahmen(*FRahmen);
}

void TfElsterlinkMain::FormCreate(const QStringList &argumente)
{
    foundation::lies_konfig();
    foundation::lies_flags();
    // The protocols print through the output engine: its folders, printer and form tables.
    foundation::lies_flaguser();
    foundation::ausgabe_starten();
    FDebug->menuAction()->setVisible(false);
    // Runs after the configuration is read, because it builds the working folder, help file and
    // signature file from konf[1].
    setze_startwerte(argumente);
}

void TfElsterlinkMain::baueMenue()
{
    QMenuBar *leiste = menuBar();
    // Stores a help topic number on an action as a dynamic property.
    const auto nummer = [](QAction *a, int nr) { a->setProperty(kHelpContext, nr); };

    QMenu *daten = leiste->addMenu(QStringLiteral("&Datenübergabe"));
    menuepunkt(daten, QStringLiteral("&Lohnsteueranmeldung"), kLohnsteueranmeldung);
    menuepunkt(daten, QStringLiteral("Umsatzsteuer&voranmeldung"), kUmsatzsteuervoranmeldung);
    menuepunkt(daten, QStringLiteral("Umsatzsteuersondervor&auszahlung"), kSondervorauszahlung);
    daten->addSeparator();
    menuepunkt(daten, QStringLiteral("Lohnsteuerbescheinigung &übertragen"), kLStBUebertragen);
    daten->addSeparator();
    menuepunkt(daten, QStringLiteral("Lohnsteuerbescheinigung &Protokollanforderung"), kLStBProtokollanforderung);
    menuepunkt(daten, QStringLiteral("&Druck Lohnsteuerbescheinigungen"), kLStBDruck);
    daten->addSeparator();
    menuepunkt(daten, QStringLiteral("Arbeitnehmer An&meldung(en)"), kAnmeldung);
    menuepunkt(daten, QStringLiteral("Arbeitnehmer A&bmeldung(en)"), kAbmeldung);

    // A submenu's own click does nothing; its number is its help topic.
    QMenu *listen = daten->addMenu(QStringLiteral("Änder&ungslisten"));
    nummer(listen->menuAction(), kAenderungslisten);
    // The tag (101..104) tells the four change-list items apart, in addition to their own function
    // numbers.
    menuepunkt(listen, QStringLiteral("A&nmeldebestätigungsliste"), kAnmeldeliste)->setProperty(kTag, 101);
    menuepunkt(listen, QStringLiteral("A&bmeldebestätigungsliste"), kAbmeldeliste)->setProperty(kTag, 102);
    listen->addSeparator();
    menuepunkt(listen, QStringLiteral("&Monatsliste"), kMonatsliste)->setProperty(kTag, 103);
    menuepunkt(listen, QStringLiteral("Br&uttoliste"), kBruttoliste)->setProperty(kTag, 104);

    // Developer items; the submenu is hidden at start and never shown.
    FDebug = daten->addMenu(QStringLiteral("&Debug elster2"));
    nummer(FDebug->menuAction(), 0);
    menuepunkt(FDebug, QStringLiteral("Datenteil Decodieren"), 0, [this] { nochNichtImplementiert(0); });
    menuepunkt(FDebug, QStringLiteral("hole Datenpaket"), 0, [this] { nochNichtImplementiert(0); });

    QMenu *parameter = leiste->addMenu(QStringLiteral("&Parameter"));
    nummer(parameter->menuAction(), kParameterMenue);
    menuepunkt(parameter, QStringLiteral("Parameter &bearbeiten"), kParameterBearbeiten);

    QAction *hilfe = leiste->addAction(QStringLiteral("&Hilfe"));
    nummer(hilfe, 0);
    // Kommando has no case for help; this lambda calls Hilfe directly.
    verbindeAktion(hilfe, [this] { Hilfe(); });

    // Closing runs after the command, when the window is no longer busy.
    QAction *ende = leiste->addAction(QStringLiteral("&Ende"));
    nummer(ende, kEnde);
    verbindeAktion(ende, [this] { close(); });
}

void TfElsterlinkMain::Kommando(int nr)
{
    // Maps each filing-job number to its handler on the jobs. kSondervorauszahlung is 121, so the
    // numbers do not form a dense range. Numbers without a case, such as the change-list submenu
    // (19) or end (90), do nothing here.
    switch (nr) {
    case kLohnsteueranmeldung:
        FAuftraege->Lohnsteueranmeldung1Click();
        break;
    case kUmsatzsteuervoranmeldung:
        FAuftraege->Umsatzsteuervoranmeldung1Click();
        break;
    case kSondervorauszahlung:
        FAuftraege->mnuSondervorauszahlungClick();
        break;
    case kLStBUebertragen:
        FAuftraege->Lohnsteuerbescheinigungbertragen1Click();
        break;
    case kLStBProtokollanforderung:
        FAuftraege->LohnsteuerbescheinigungProtokollanforderung2Click();
        break;
    case kAnmeldung:
        FAuftraege->mnuAnmeldelisteClick();
        break;
    case kAbmeldung:
        FAuftraege->mnuAbmeldelisteClick();
        break;
    case kLStBDruck:
    case kAnmeldeliste:
    case kAbmeldeliste:
    case kMonatsliste:
    case kBruttoliste:
        nochNichtImplementiert(nr);
        break;
    case kParameterBearbeiten:
        ParameterBearbeiten();
        break;
    default:
        break; // 90 (end) closes in its own click
    }
}

void TfElsterlinkMain::ParameterBearbeiten()
{
    // SEAM: the settings dialog TfiniDatei.
    nochNichtImplementiert(kParameterBearbeiten);
    // The next job loads or creates the transport key pair under the settings now in force.
    loesche_schluesselmaterial();
}

void TfElsterlinkMain::Hilfe()
{
    foundation::hilfe(0, nullptr, 0);
}

void TfElsterlinkMain::nochNichtImplementiert(int nr)
{
    foundation::ui().message(windowTitle(), QStringLiteral("Noch nicht implementiert!\n\n%1").arg(nr),
                             foundation::MessageKind::Information);
}

void TfElsterlinkMain::closeEvent(QCloseEvent *event)
{
    // While a command runs the base window refuses to close.
    if (AQuery() && !elster::einstellungen.proxyactiv)
        elster::frage_verbindung_trennen();
    // The base window gets the event in every case, after the optional question.
    TFZorvi::closeEvent(event);
}

} // namespace elster_app
