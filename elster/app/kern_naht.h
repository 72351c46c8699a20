#pragma once
// SEAM: what the job frame needs of the ELSTER transfer core (settings file
// "Elsterlink.ini", transfer protocol, signature file, key material). The
// core is being built in elster/core; until it is there these functions keep
// the few values the frame needs in memory. Each is replaced by a call into
// elster/core once it is on main; callers use only what is declared here.

#include <QString>
#include <QStringList>

#include <functional>

namespace elster_app::naht {

// The settings the frame reads (a subset of "Elsterlink.ini").
struct Einstellungen {
    bool proxyactiv = false;
    bool BeiEndeWarnen = true;
    bool SignaturAuth = false;
    bool SigSpeicher = false; // signature from the certificate store, not the file
};
inline Einstellungen einstellungen;
// Reads the settings; without signing allowed the signing switch is off.
void lies_einstellungen(bool mit_signatur);

// The transfer protocol.
inline bool protokoll_ascii = false;
inline QStringList protokoll_liste;
void protokoll_zeile(const QString &text);
// Writes every line (cut to 255 characters) through druckeln, then empties the list.
void protokoll_ausgeben(const std::function<void(const QString &)> &druckeln);
// Set once a transfer posted data over a connection in this run.
inline bool verbindung_benutzt = false;
// The hang-up question at the end of the program.
bool frage_verbindung_trennen();

// Status of the running job ('2' until the answer is judged).
inline char uebertragungsstatus = '2';
// View-only mode of the archive views: no status is written.
inline bool nur_anzeigen = false;
// Supplier text of the running job.
inline QString DatenLieferant;

// Key material of a job.
void setze_finanzamt_zertifikat_ungelesen();
void leere_sitzungsschluessel();
void leere_abholwerte();
// Transport certificate and key, tax office certificate, signature file bytes.
void loesche_schluesselmaterial();
// Checks the signature file before a job (file in place, signer, password).
bool pruefe_signaturdatei();

} // namespace elster_app::naht
