/*
 * Implements the engine's dialog interface on Qt. Each device dialog is filled from local
 * variables bound to control tags and run with Execute. Its values, plus the engine's current
 * printer and form choice, are then copied into an AusgabeWahl. The abort window is held through a
 * guarded pointer, so a window deleted elsewhere reads as none. Its button raises a flag that the
 * engine polls through abbruchGedrueckt while events are pumped.
 */
#include "foundation/ui/ausgabewahl.h"

#include "foundation/druckpar.h"
#include "foundation/tpstring.h"
#include "foundation/ui.h"
#include "foundation/ui/ausgabewahl_abbruch.h"
#include "foundation/ui/ausgabewahl_formular.h"
#include "foundation/ui/ausgabewahl_liste.h"
#include "foundation/ui/fnix_ui.h"
#include "foundation/ui/meldung.h"

namespace foundation {

void zeige_funktionsfehler(std::uint8_t n)
{
    // Any other number shows nothing.
    switch (n) {
    case 1: meldung(QStringLiteral("Kein Windows-Drucker zu diesem Zorvi-Drucker hinterlegt")); break;
    case 2: meldung(QStringLiteral("Funktion zu diesem Drucker nicht möglich")); break;
    case 3: meldung(QStringLiteral("Funktion zu diesem Formular nicht möglich")); break;
    default: break;
    }
}

QtAusgabeDialoge::QtAusgabeDialoge(Ausgabe3 &engine) : a_(engine) {}

QtAusgabeDialoge::~QtAusgabeDialoge() { abbruchfensterSchliessen(); }

AusgabeWahl QtAusgabeDialoge::listenDialog(const ListenVorgabe &v)
{
    auto *d = new TDWAHLLIS(hauptform, a_, v.titel, v.mitKopien, v.bildschirm);
    d->druckereinrichtung = druckereinrichtung;
    bool bildschirm = v.bildschirm;
    bool drucker = !bildschirm;
    bool warteschlange = false;
    // Copies are bound only when mitKopien is set; otherwise the preset count is returned
    // unchanged.
    std::uint16_t kopien = std::uint16_t(v.kopien);
    d->AddYesNo(101, bildschirm);
    d->AddYesNo(102, drucker);
    d->AddYesNo(104, warteschlange);
    if (v.mitKopien)
        d->AddWord(107, kopien);

    AusgabeWahl w;
    w.ok = d->Execute();
    w.zorviwahl = a_.zorviwahl;
    w.bildschirm = bildschirm;
    // A hidden queue box is no choice.
    w.warteschlange = warteschlange && drucker && a_.dosdruck && a_.zorviwahl != 8;
    w.kopien = kopien;
    return w;
}

AusgabeWahl QtAusgabeDialoge::formularDialog(bool vorgabe_bildschirm)
{
    auto *d = new TDWAHL(hauptform, a_, vorgabe_bildschirm);
    d->druckerwahl_parameter = druckerwahl_parameter;
    bool bildschirm = vorgabe_bildschirm;
    bool drucker = !bildschirm;
    bool vorschau = false, datei = false, warteschlange = false;
    // druckername is bound before it gets its text. The name set below comes from form 2's
    // printer, which matches the first list entry the dialog selects on setup.
    d->AddString(102, d->druckername, 20);
    d->AddYesNo(103, bildschirm);
    d->AddYesNo(104, drucker);
    d->AddYesNo(105, vorschau);
    d->AddYesNo(106, datei);
    d->AddYesNo(108, warteschlange);
    // Enter confirms through the default button.
    d->FEnterWeiter = false;
    d->druckername = asciitoansistr(zorvidruckerstr1(a_.drucker, a_.formular[2].drucker_nr())).left(20);

    AusgabeWahl w;
    w.ok = d->Execute();
    w.formularwahl = a_.formularwahl;
    w.zorviwahl = a_.zorviwahl;
    w.bildschirm = bildschirm;
    w.vorschau = vorschau;
    w.datei = datei;
    // Unlike the list dialog, record 8 does not suppress the queue here.
    w.warteschlange = warteschlange && drucker && a_.dosdruck;
    return w;
}

DateiVorhanden QtAusgabeDialoge::frage_datei_vorhanden(const QString &)
{
    bool anhaengen = false;
    // A cancelled question becomes Abbruch; a confirmed one maps the append flag to Anhaengen or
    // Ersetzen.
    if (!foundation::frage_datei_vorhanden(anhaengen, hauptform))
        return DateiVorhanden::Abbruch;
    return anhaengen ? DateiVorhanden::Anhaengen : DateiVorhanden::Ersetzen;
}

void QtAusgabeDialoge::abbruchfensterZeigen()
{
    // At most one abort window exists at a time; the old one is removed and the flag cleared
    // before a new one is shown.
    abbruchfensterSchliessen();
    abbruchGedrueckt_ = false;
    abbruch_ = new TABBRUCHF(hauptform);
    abbruch_->abgebrochen = [this] {
        abbruchGedrueckt_ = true;
        // 255 in DruckError marks the job as stopped by the user.
        a_.DruckError = 255;
    };
    abbruch_->zeigen();
}

void QtAusgabeDialoge::abbruchfensterSchliessen()
{
    if (abbruch_) {
        abbruch_->hide();
        // The QPointer turns null when the window is destroyed elsewhere, so only a live window is
        // deleted here.
        delete abbruch_.data();
    }
    abbruch_ = nullptr;
}

bool QtAusgabeDialoge::abbruchGedrueckt()
{
    // Lets a click on "&Abbruch" arrive while the job writes.
    ui().pump();
    return abbruchGedrueckt_;
}

} // namespace foundation
