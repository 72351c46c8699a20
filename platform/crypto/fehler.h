#pragma once
// Error codes of the crypto layer. The numbers are the ones the transfer
// protocol has always printed for these failures, so the texts and names of
// the ELSTER core (sb_fehlertext, sb_fehlername) stay valid.

namespace platform::crypto {

enum class Fehler : int {
    Keiner = 0,
    Base64 = 1,                    // text is not valid Base64
    Gzip = 2,                      // compression or decompression failed
    Datei = 3,                     // file could not be read or written
    Pkcs12Passwort = 7955,         // PKCS#12 unreadable: wrong or missing password
    KeinVerschluesselterInhalt = 8193,
    ZertifikatNichtGefunden = 8194, // no recipient matches our certificate
    SchluesselEntschluesselung = 8195,
    InhaltEntschluesselung = 8197,
    UngueltigesFormat = 8198,      // not a PKCS#7 enveloped-data message
    KeineEmpfaenger = 8199,
    NichtUnterstuetzt = 8200,      // unsupported content or key algorithm
    Verschluesselung = 8201,
};

inline int code(Fehler f) { return static_cast<int>(f); }

} // namespace platform::crypto
