/*
 * Holds the running job's key store as one function-local static, created on first use and shared
 * by every caller, plus helpers that clear parts of it.
 */
#include "elster/app/auftraege_werte.h"

namespace elster_app {

namespace {

void ueberschreibe(QByteArray &b)
{
    b.fill('\0');
    b.clear();
}

} // namespace

elster::TransferSchluessel &schluessel()
{
    static elster::TransferSchluessel s;
    return s;
}

void setze_finanzamt_zertifikat_ungelesen()
{
    schluessel().finanzamtZertifikat.clear();
    schluessel().finanzamtZertifikatGelesen = false;
}

void leere_sitzungsschluessel()
{
    ueberschreibe(schluessel().sessionkey);
    ueberschreibe(schluessel().iv);
}

void leere_abholwerte() {}

void loesche_schluesselmaterial()
{
    elster::TransferSchluessel &s = schluessel();
    // These are copied before loesche() and restored after it, so the session key and IV end as
    // they began.
    const QByteArray sessionkey = s.sessionkey;
    const QByteArray iv = s.iv;
    s.loesche();
    s.sessionkey = sessionkey;
    s.iv = iv;
}

} // namespace elster_app
