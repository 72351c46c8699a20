#pragma once
// The constants of the filing jobs: one row per job kind with its steps,
// header values, request path, folders, texts of its protocol and what its
// road does differently from the payroll tax return.

#include <QString>

namespace elster_app {

// How a job stores and evaluates the answer.
enum class Antwortweg {
    Anmeldung,      // payroll tax return: decrypt, store, then the sent copy
    Umsatzsteuer,   // VAT return, special prepayment: sent copy first, decrypt
    Bescheinigung,  // certificates: sent copy first, answer as received
    Meldung,        // registrations: as certificates, evaluation of the first Code
};

struct Jobart {
    int art;                     // kind number (dialog, envelope, status)
    int umschlagart;             // kind of the envelope
    int schritte;
    bool signieren_erlaubt;
    const char *verfahren;
    const char *datenart;
    const char *vorgang_signiert;
    const char *vorgang_unsigniert;
    const char *testmerker_test; // Testmerker of a test transfer
    const char *anfragepfad;
    int basis_konf;              // konf[n] of the dialog's base folder
    bool lohnordner;             // base folder konf[n] + "lohn\"
    const char *lieferprogramm;  // named in the supplier message
    bool versionspruefung;       // year table and NutzdatenHeader
    const char *titel;           // first protocol line
    bool lieferantenblock;       // supplier block after the header
    bool iso_umschreiben;        // the ISO-8859-1 switch rewrites the input file
    const char *aufbaufehler;    // first line of a wrong root
    bool aufbau_kurz;            // wrong root: file name and the name found
    const char *schluesselzeile; // after the transport key
    bool sitzung_zuerst;         // session key before the tax office certificate
    const char *xmlzeile;        // after the envelope
    bool xmlzeile_vor_signatur;
    bool fortschritt_nach_xmlzeile;
    Antwortweg antwortweg;
    bool monatsliste;            // offer the month-list fetch after success
};

// The row of a kind (1, 2, 3, 7, 8, 9); the protocol request (4) has its
// own road and only uses the header values of its row.
const Jobart &jobart(int art);

// The Testmerker: "0" for a real transfer (first entry of the dialog's
// choice), the kind's value for a test.
QString testmerker_fuer(const Jobart &j, bool test);
// Vorgang by the signing switch; the certificates sign only from "2007" on.
QString vorgang_fuer(const Jobart &j, bool signieren, const QString &jahr);
// Whether the envelope is signed.
bool wird_signiert(const Jobart &j, bool signieren, const QString &jahr);

} // namespace elster_app
