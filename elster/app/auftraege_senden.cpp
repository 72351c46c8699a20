/*
 * Carries one filing job's envelope through its transfer steps, each a thin call into the core
 * that works on the program-wide key store from schluessel() and writes to the run's protocol. The
 * envelope is constructed from that key store and the run's protocol. elster_xml() fills it with
 * the job values, signiere() signs its text, and sende() posts that text to the path in
 * anfragepfad, leaving the server's answer in antworttext.
 */
#include "elster/app/auftraege_senden.h"

#include "elster/app/auftraege_werte.h"
#include "elster/app/startwerte.h"
#include "elster/core/einstellungen.h"
#include "elster/core/protokoll.h"
#include "elster/core/signatur.h"
#include "elster/core/transportschluessel.h"
#include "elster/core/verschluesselung.h"
#include "elster/core/zertifikate.h"
#include "foundation/hdinit.h"

namespace elster_app {

QString finanzamt_zertifikatsdatei(int jahr_bei_programmstart)
{
    // Only the certificate's file name is lowercased, not the configured folder in front of it.
    return foundation::konfPfad(1) + QStringLiteral("elsterlink/")
        + elster::finanzamt_zertifikat_name(jahr_bei_programmstart).toLower();
}

Sendeweg::Sendeweg(elster::Signatur &signatur, QString finanzamt_zertifikat)
    : umschlag(elster::mitSchluesseln(schluessel(), elster::laufprotokoll()), elster::laufprotokoll())
    , signatur_(signatur)
    , finanzamt_(std::move(finanzamt_zertifikat))
{
    umschlag.iso1 = iso_8859_1;
}

bool Sendeweg::transportschluessel(const QString &zeile)
{
    // On failure the protocol gets the last XML read error instead of the given line.
    if (!elster::ErzeugeTransportschluessel(elster::arbeitsordner(), elster::einstellungen.KeyErzeugen, schluessel(),
                                            elster::laufprotokoll())) {
        elster::protokoll_zeile(QStringLiteral("Fehler : ") + elster::letzter_xml_lesefehler());
        return false;
    }
    elster::protokoll_zeile(zeile);
    return true;
}

bool Sendeweg::finanzamt_zertifikat()
{
    return elster::codiere_datenteil(schluessel(), finanzamt_, elster::laufprotokoll());
}

bool Sendeweg::sitzungsschluessel()
{
    return elster::erzeuge_sessionkey(schluessel(), elster::laufprotokoll());
}

bool Sendeweg::datenlieferant(const QString &text)
{
    return umschlag.erzeuge_datenlieferant(text);
}

bool Sendeweg::datenteil(const QString &eingabedatei)
{
    return umschlag.erzeuge_datenteil(eingabedatei);
}

bool Sendeweg::transportschluessel_tag()
{
    return umschlag.erzeuge_transportschluessel_tag(elster::arbeitsordner() + elster::kTransportZertifikatDatei);
}

bool Sendeweg::elster_xml(int art)
{
    return umschlag.erzeuge_elster_xml(art, jobwerte);
}

bool Sendeweg::signiere()
{
    signatur_.iso1 = iso_8859_1;
    // The hooks are set anew on each call. The tag's plain bytes are placed in the output buffer
    // and handed, with the current keys and the tag name, to verschluessele_tag(), whose result
    // the hook returns.
    signatur_.verschluessele_tag = [](const QByteArray &klartext, const QString &tagname, QByteArray &base64) {
        base64 = klartext;
        return elster::verschluessele_tag(schluessel(), base64, tagname, elster::laufprotokoll());
    };
    signatur_.zertifikatAusSpeicher = [] { return elster::signaturschluessel_aus_speicher(elster::zertifikatswahl()); };
    return signatur_.signiere_xml(umschlag.xml_text);
}

bool Sendeweg::sende()
{
    antworttext.clear();
    elster::Verbindung verbindung(elster::verbindungseinstellungen_aus(elster::einstellungen), elster::laufprotokoll());
    verbindung.anfragepfad = anfragepfad;
    const bool gesendet = verbindung.VerbindeServer(umschlag.xml_text);
    // The program-wide flag is only ever raised here, even when the post then fails.
    if (verbindung.verbindung_benutzt)
        elster::verbindung_benutzt = true;
    if (!gesendet) {
        elster::meldung_fehler_uebertragung();
        return false;
    }
    antworttext = verbindung.antworttext;
    return true;
}

} // namespace elster_app
