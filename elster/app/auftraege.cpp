/*
 * Runs the filing jobs through the shared transfer frame. fuehre_aus builds an Auftrag whose
 * callbacks prepare, run and write the status, and the frame calls them. vorbereiten shows the
 * parameter dialog, fills the run record and jobwerte, picks the files by job kind and checks the
 * input. uebertrage then builds and sends the envelope step by step through a Sendeweg, and keeps
 * the sent copy and the answer in the way the job's Antwortweg sets. fordere_protokoll_an does the
 * same for kind 4 with a temporary data part. Every failed step returns early, and the
 * one-character global uebertragungsstatus carries the outcome to schreibe_status.
 */
#include "elster/app/auftraege.h"

#include "elster/app/auftraege_arten.h"
#include "elster/app/auftraege_senden.h"
#include "elster/app/auftraege_werte.h"
#include "elster/app/d_param.h"
#include "elster/app/d_param_werte.h"
#include "elster/app/startwerte.h"
#include "elster/core/antwort.h"
#include "elster/core/eingabe.h"
#include "elster/core/einstellungen.h"
#include "elster/core/lieferant.h"
#include "elster/core/protokoll.h"
#include "elster/core/protokollanforderung.h"
#include "elster/core/status.h"
#include "elster/core/transferumschlag.h"
#include "elster/core/verschluesselung.h"
#include "elster/core/zertifikate.h"
#include "elster/core/ui/f_selwincert.h"
#include "foundation/hdinit.h"

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>

#include <memory>

namespace elster_app {

namespace {

using elster::protokoll_zeile;

const QString kLeereAntwort = QStringLiteral("Leere Antwort vom Server der Finanzverwaltung!");
const QString kErfolgreich = QStringLiteral("Übertragung der Daten erfolgreich vorgenommen");

// The status is one character. fuehre_aus reads '0' as accepted, failures set '1', and
// schreibe_status may turn '0' into '3'.
void setze_status(char zeichen) { elster::uebertragungsstatus = QLatin1Char(zeichen); }

// Wrong root of a tax return's input file (or of the stored answer of the
// protocol request).
void aufbaufehler(const QString &erste_zeile, const QString &gefunden)
{
    protokoll_zeile(erste_zeile);
    protokoll_zeile(QStringLiteral("         \"DatenTeil\" erwartet, aber ") + gefunden + QStringLiteral(" erhalten."));
    protokoll_zeile(QStringLiteral("         Datenübergabe nicht möglich"));
}

// The file next to `datei` with the extension ".~tm".
QString tm_datei(const QString &datei)
{
    // completeBaseName drops only the last suffix, e.g. "d/x.v1.xml" becomes "d/x.v1.~tm".
    const QFileInfo fi(datei);
    return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".~tm");
}

} // namespace

// The year is taken once at construction, so a session that runs into a new year keeps the
// certificate file of its start year.
Auftraege::Auftraege(Uebertragungsrahmen &rahmen, QWidget *fenster)
    : jahr_bei_programmstart(QDate::currentDate().year())
    , rahmen_(&rahmen)
    , fenster_(fenster)
{
    // The default dialog call returns the result of ExecuteNoFree; the status it fills is thrown
    // away.
    zeige_wahl = [](elster::TfWahl &wahl) {
        std::int16_t status = 0;
        return wahl.ExecuteNoFree(status);
    };
    // The default choice creates the dialog, lets the user choose, and frees the dialog whatever
    // the result.
    waehle_signaturzertifikat = [this] {
        elster::TfSelWinCert *dialog = elster::erzeuge_zertifikatswahl(fenster_);
        const bool gewaehlt = elster::waehle_zertifikat(fenster_, dialog);
        elster::gib_zertifikatswahl_frei(dialog);
        return gewaehlt;
    };
}

void Auftraege::fuehre_aus(int art)
{
    const Jobart &j = jobart(art);
    const QString konf1 = foundation::konfPfad(1);
    // If the tax office certificate check fails, the job ends before the frame is involved.
    if (!elster::pruefe_finanzamt_zertifikat(konf1, QFileInfo(finanzamt_zertifikatsdatei(jahr_bei_programmstart)).fileName(),
                                             elster::laufprotokoll()))
        return;

    // The deregistrations leave the fetch's restriction values as they are.
    const QString von = elster::abholzeitraum_von, bis = elster::abholzeitraum_bis,
                  einschraenkung = elster::abholeinschraenkung;
    // l, auftrag and the saved values are locals captured by reference, so the frame must call the
    // callbacks within rahmen_->fuehre_aus.
    Lauf l;
    Uebertragungsrahmen::Auftrag auftrag;
    auftrag.schritte = j.schritte;
    auftrag.signieren_erlaubt = j.signieren_erlaubt;
    auftrag.vorbereiten = [&] {
        // For kind 9, the three saved fetch values are put back just before preparation.
        if (art == 9) {
            elster::abholzeitraum_von = von;
            elster::abholzeitraum_bis = bis;
            elster::abholeinschraenkung = einschraenkung;
        }
        return vorbereiten(j, l);
    };
    auftrag.ausfuehren = [&] {
        if (art == 4)
            fordere_protokoll_an(l);
        else
            uebertrage(j, l);
    };
    bool angenommen = false;
    auftrag.status_schreiben = [&] {
        // This is read before schreibe_status, which may change '0' to '3'; a test transfer still
        // counts as accepted here.
        angenommen = elster::uebertragungsstatus == QLatin1Char('0');
        schreibe_status(j, l);
    };
    // The month list is offered only when the frame succeeded, the status was '0', the job kind
    // asks for it and a callback is set.
    if (rahmen_->fuehre_aus(auftrag) && angenommen && j.monatsliste && frage_monatsliste)
        frage_monatsliste();
}

bool Auftraege::vorbereiten(const Jobart &j, Lauf &l)
{
    // The dialog is owned here and freed once its values are read.
    auto wahl = std::make_unique<elster::TfWahl>(fenster_);
    wahl->basisordner = foundation::konfPfad(j.basis_konf) + (j.lohnordner ? QStringLiteral("lohn/") : QString());
    wahl->SetzeArt(j.art);
    if (!zeige_wahl(*wahl))
        return false;

    const QString jahrtext = wahl->cBoxJahr->currentText();
    const QString mandanttext = wahl->cBoxMandant->currentText();
    // Index 1 of the test box means a test transfer.
    const bool test = wahl->cBoxTestmerker->currentIndex() == 1;
    const bool signieren = elster::einstellungen.SignaturAuth;
    l.mandant = elster::mandant;
    l.jahr = elster::jahr;
    l.periode = elster::periode;
    l.signieren = wird_signiert(j, signieren, jahrtext);

    // Resetting jobwerte keeps values of an earlier job out of this one.
    jobwerte = {};
    jobwerte.verfahren = QString::fromLatin1(j.verfahren);
    jobwerte.datenart = QString::fromLatin1(j.datenart);
    jobwerte.vorgang = vorgang_fuer(j, signieren, jahrtext);
    jobwerte.hersteller_id = elster::kHerstellerId;
    jobwerte.testmerker = testmerker_fuer(j, test);

    // The supplier is read from the folder basis + client + "/" + year + "/" chosen in the dialog.
    DatenLieferant = elster::lies_datenlieferant(wahl->basisordner + mandanttext + QLatin1Char('/') + jahrtext
                                                 + QLatin1Char('/'));
    if (!rahmen_->PruefeDatenlieferant(QString::fromUtf8(j.lieferprogramm)))
        return false;

    const QListWidgetItem *periode = wahl->ListBox1->currentItem();
    l.zeile_mandant = QStringLiteral("Mandant        : ") + mandanttext;
    // Only the first 12 characters of the period entry are shown.
    l.zeile_zeitraum = QStringLiteral("Zeitraum       : ") + (periode ? periode->text().left(12) : QString())
        + QLatin1Char(' ') + jahrtext;
    if (j.art == 1)
        zeitraum_mmjjjj = QString::number(wahl->ListBox1->currentRow() + 101).right(2) + jahrtext;
    anfragepfad = QString::fromLatin1(j.anfragepfad);
    wahl.reset();

    // Kinds 2 and 7 use the VAT files; kinds 3 and 4 use the certificate files plus the protocol
    // answer; all other kinds use the general files.
    switch (j.art) {
    case 2:
    case 7:
        l.eingabe = elster::ust_eingabedatei;
        l.sende = elster::ust_sendedatei;
        l.antwort = elster::ust_antwortdatei;
        break;
    case 3:
    case 4:
        l.eingabe = elster::lstb_eingabedatei;
        l.sende = elster::lstb_sendedatei;
        l.antwort = elster::lstb_antwortdatei;
        l.protokollantwort = elster::protokollantwortdatei;
        break;
    default:
        l.eingabe = elster::eingabedatei;
        l.sende = elster::sendedatei;
        l.antwort = elster::antwortdatei;
        break;
    }

    if (j.versionspruefung) {
        // Kind 1 checks the year from the dialog; other kinds check the global tax year.
        const QString steuerjahr = j.art == 1 ? l.jahr : elster::steuerjahr;
        const QString version = elster::pruefe_steuerjahr(j.art, steuerjahr);
        if (version.isEmpty())
            return false;
        if (!elster::pruefe_datendatei_version(version, l.eingabe, elster::eingabe_programmname(j.art)))
            return false;
    }
    // With signature authentication on, cancelling the certificate choice ends preparation.
    if (elster::einstellungen.SignaturAuth && !waehle_signaturzertifikat())
        return false;

    if (j.art == 4) {
        // The protocol request carries the Testmerker of the certificates' answer.
        QString testmerker, fehler;
        // The Testmerker comes from the stored answer to the certificates.
        elster::lies_dtstatus(l.antwort, testmerker, fehler);
        bool testweise = false;
        for (const QChar c : testmerker)
            testweise = testweise || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
        jobwerte.testmerker = testweise ? testmerker.left(9) : QStringLiteral("000000000");
        l.anforderungszeile = testweise
            ? QStringLiteral("Übertragung    : Protokoll wurde nur testweise angefordert.")
            : QStringLiteral("Übertragung    : Daten angefordert.");
        // Kind 4 skips the header and data-file checks.
        return true;
    }
    // The header version is checked first; the data file is read only if that check passes.
    return elster::pruefe_nutzdatenheader(QString::fromLatin1(elster::nutzdatenheader_version), l.eingabe)
        && elster::lies_datendatei(l.eingabe);
}

void Auftraege::uebertrage(const Jobart &j, Lauf &l)
{
    const QString titel = QString::fromUtf8(j.titel);
    elster::protokoll_kopf(titel, l.zeile_mandant, l.zeile_zeitraum);
    if (j.lieferantenblock)
        elster::protokoll_lieferant();
    // The file is rewritten as ISO only when the job asks for it and iso_8859_1 is set; if that
    // fails, the job stops.
    if (j.iso_umschreiben && iso_8859_1 && !elster::schreibe_nutzdatenblock(l.eingabe, elster::laufprotokoll()))
        return;

    QString gefunden;
    // The root must be DatenTeil. Short-form jobs log the file name and the element found; the
    // others log three lines.
    if (!elster::lies_xml_element(l.eingabe, QStringLiteral("DatenTeil"), gefunden)) {
        if (j.aufbau_kurz) {
            protokoll_zeile(QString::fromUtf8(j.aufbaufehler) + l.eingabe);
            protokoll_zeile(gefunden);
        } else {
            aufbaufehler(QString::fromUtf8(j.aufbaufehler), gefunden);
        }
        return;
    }

    rahmen_->fortschritt();
    Sendeweg weg(rahmen_->signatur(), finanzamt_zertifikatsdatei(jahr_bei_programmstart));
    weg.umschlag.signieren = l.signieren;
    if (!weg.transportschluessel(QString::fromUtf8(j.schluesselzeile)))
        return;
    rahmen_->fortschritt();
    // The job decides the order of session key and certificate; the session-first order has no
    // progress step between them.
    if (j.sitzung_zuerst) {
        if (!weg.sitzungsschluessel() || !weg.finanzamt_zertifikat())
            return;
    } else {
        if (!weg.finanzamt_zertifikat())
            return;
        rahmen_->fortschritt();
        if (!weg.sitzungsschluessel())
            return;
    }
    if (!weg.datenlieferant(DatenLieferant))
        return;
    rahmen_->fortschritt();
    if (!weg.datenteil(l.eingabe))
        return;
    rahmen_->fortschritt();
    if (!weg.transportschluessel_tag())
        return;
    rahmen_->fortschritt();
    if (!weg.elster_xml(j.umschlagart))
        return;
    rahmen_->fortschritt();
    const QString xmlzeile = QString::fromUtf8(j.xmlzeile);
    // The XML line goes into the protocol either before or after signing, depending on the job
    // kind.
    if (j.xmlzeile_vor_signatur)
        protokoll_zeile(xmlzeile);
    if (l.signieren) {
        if (!weg.signiere())
            return;
        rahmen_->fortschritt();
    }
    if (!j.xmlzeile_vor_signatur) {
        protokoll_zeile(xmlzeile);
        if (j.fortschritt_nach_xmlzeile)
            rahmen_->fortschritt();
    }

    if (!weg.sende())
        return;
    rahmen_->fortschritt();

    // An empty answer sets status '1', reports the failure and returns true, so the caller stops.
    const auto leere_antwort = [&] {
        if (!weg.antworttext.isEmpty())
            return false;
        setze_status('1');
        elster::meldung_uebertragung_gescheitert(kLeereAntwort);
        return true;
    };

    // If the answer was evaluated but the copy could not be stored, the status is still '1'.
    if (j.antwortweg == Antwortweg::Anmeldung) {
        // The sent copy is kept only once the answer could be read.
        if (leere_antwort())
            return;
        if (!elster::werte_antwort_aus(weg.antworttext, j.art, l.antwort, schluessel(), elster::laufprotokoll())) {
            setze_status('1');
            elster::meldung_uebertragung_gescheitert({});
            return;
        }
        if (!elster::schreibe_datei(weg.umschlag.sendekopie, l.sende)) {
            setze_status('1');
            elster::meldung_uebertragung_gescheitert(QStringLiteral("Übertragene Datei konnte nicht gespeichert werden!"));
            return;
        }
        // The protocol header is written again, ahead of the return output.
        elster::protokoll_kopf(titel, l.zeile_mandant, l.zeile_zeitraum);
        elster::protokoll_lieferant();
        elster::protokoll_lsta_rueckgabe(l.antwort, false);
        return;
    }

    // The other jobs keep the sent copy before they look at the answer.
    if (!elster::schreibe_datei(weg.umschlag.sendekopie, l.sende)) {
        setze_status('1');
        protokoll_zeile(QStringLiteral("Übertragene Datei konnte nicht gespeichert werden!"));
        return;
    }
    // Only the wording differs between the VAT jobs and the others.
    protokoll_zeile(j.antwortweg == Antwortweg::Umsatzsteuer
                        ? QStringLiteral("Übertragene Datei ") + l.sende + QStringLiteral(" gespeichert")
                        : QStringLiteral("Übertragene Datei auf ") + l.sende + QStringLiteral(" gespeichert"));
    rahmen_->fortschritt();
    if (leere_antwort())
        return;

    if (j.antwortweg == Antwortweg::Umsatzsteuer) {
        if (!elster::werte_antwort_aus(weg.antworttext, j.art, l.antwort, schluessel(), elster::laufprotokoll())) {
            setze_status('1');
            elster::meldung_uebertragung_gescheitert({});
            return;
        }
        elster::protokoll_kopf(titel, l.zeile_mandant, l.zeile_zeitraum);
        // Kind 2 prints the VAT return output; kind 7 prints the special prepayment output.
        if (j.art == 2)
            elster::protokoll_ustva_rueckgabe(l.antwort, false);
        else
            elster::protokoll_svz_rueckgabe(l.antwort, false);
        return;
    }

    // Certificates and registrations keep the answer as it came.
    const bool gespeichert = elster::speichere_antwort(weg.antworttext, l.antwort, elster::laufprotokoll());
    if (!gespeichert) {
        setze_status('1');
        elster::meldung_uebertragung_gescheitert({});
    } else {
        elster::protokoll_kopf(titel, l.zeile_mandant, l.zeile_zeitraum);
        if (j.antwortweg == Antwortweg::Bescheinigung)
            elster::protokoll_lstb_rueckgabe(l.antwort, false);
        protokoll_zeile(kErfolgreich);
    }
    // Progress advances whether or not the answer was stored; only a stored registration answer is
    // then evaluated into the status.
    rahmen_->fortschritt();
    if (gespeichert && j.antwortweg == Antwortweg::Meldung)
        elster::werte_rueckgabe_aus(l.antwort, elster::uebertragungsstatus);
}

void Auftraege::fordere_protokoll_an(Lauf &l)
{
    const QString titel = QString::fromUtf8(jobart(4).titel);
    elster::protokoll_kopf(titel, l.zeile_mandant, l.zeile_zeitraum);
    protokoll_zeile(l.anforderungszeile);

    // The ticket table stays open until schreibe_status closes it for kind 4.
    elster::oeffne_tickettabelle();
    if (!elster::lade_gesendete_lstb(l.antwort)) {
        protokoll_zeile(QStringLiteral("Konnte die versendete Lohnsteuerbescheinigung nicht lesen!"));
        return;
    }
    elster::protokoll_lieferant();
    rahmen_->fortschritt();
    QString gefunden;
    if (!elster::lies_xml_element(l.antwort, QStringLiteral("Elster"), gefunden)) {
        aufbaufehler(QStringLiteral("Fehler : Die Protokollanforderungsdatei hat einen falschen Aufbau!"), gefunden);
        return;
    }
    rahmen_->fortschritt();

    const QString tm = tm_datei(l.antwort);
    // A failed build may leave a partial temporary file, so it is removed.
    if (!elster::erzeuge_protokollanforderung(tm, l.sende, l.antwort, schluessel().zertifikatText)) {
        QFile::remove(tm);
        protokoll_zeile(QStringLiteral("Konnte DatenTeil nicht erzeugen"));
        return;
    }
    protokoll_zeile(QStringLiteral("DatenTeil erzeugt und verschlüsselt"));
    rahmen_->fortschritt();

    Sendeweg weg(rahmen_->signatur(), finanzamt_zertifikatsdatei(jahr_bei_programmstart));
    // Every exit up to datenteil removes the temporary file; after that it no longer exists.
    const auto entferne_tm = [&] { QFile::remove(tm); };
    if (!weg.transportschluessel(QString::fromUtf8(jobart(4).schluesselzeile))) {
        entferne_tm();
        return;
    }
    rahmen_->fortschritt();
    if (!weg.finanzamt_zertifikat() || !weg.sitzungsschluessel()) {
        entferne_tm();
        return;
    }
    rahmen_->fortschritt();
    // The request names the supplier of the certificates it asks about.
    const QString lieferant = elster::protokollanforderung.datenlieferant.isEmpty()
        ? DatenLieferant
        : elster::protokollanforderung.datenlieferant;
    if (!weg.datenlieferant(lieferant)) {
        entferne_tm();
        return;
    }
    // The data part is read from the temporary file, which is removed whether or not reading
    // worked.
    const bool datenteil = weg.datenteil(tm);
    entferne_tm();
    if (!datenteil)
        return;
    rahmen_->fortschritt();
    if (!weg.transportschluessel_tag())
        return;
    rahmen_->fortschritt();
    if (!weg.elster_xml(4))
        return;
    protokoll_zeile(QString::fromUtf8(jobart(4).xmlzeile));
    rahmen_->fortschritt();

    if (!weg.sende())
        return;
    rahmen_->fortschritt();
    // An empty or unreadable answer leaves the request due ('2').
    if (weg.antworttext.isEmpty()) {
        elster::meldung_uebertragung_gescheitert(kLeereAntwort);
        return;
    }
    // The answer goes to the protocol answer file, because l.antwort holds the certificates the
    // request is about.
    if (!elster::werte_antwort_aus(weg.antworttext, 4, l.protokollantwort, schluessel(), elster::laufprotokoll())) {
        elster::meldung_uebertragung_gescheitert({});
        return;
    }
    protokoll_zeile(kErfolgreich);

    elster::protokoll_kopf(titel, l.zeile_mandant, l.zeile_zeitraum);
    protokoll_zeile(l.anforderungszeile);
    elster::protokoll_lieferant();
    elster::werte_antwortdatei_aus(l.protokollantwort);
}

void Auftraege::schreibe_status(const Jobart &j, const Lauf &l)
{
    // Kind 3 deletes the stored protocol answer for this client, year and period.
    if (j.art == 3)
        elster::loesche_protokollantwort(l.protokollantwort, l.mandant, l.jahr, l.periode);
    if (j.art == 4)
        elster::schliesse_tickettabelle();
    // An accepted test transfer is stored as '3', e.g. with a Testmerker of "100000000".
    if (!jobwerte.testmerker.startsWith(QLatin1Char('0')) && elster::uebertragungsstatus == QLatin1Char('0'))
        setze_status('3');
    // The final status is written for the job kind, client, year and period.
    elster::schreibe_rueckgabestatus(j.art, l.mandant, l.jahr, elster::uebertragungsstatus, l.periode);
}

} // namespace elster_app
