#pragma once
// The job selection values and job file names that the parameter dialog sets
// on "Starten" (and its views); the filing jobs and the data fetch read them
// after the dialog has closed. Full local paths.
#include <QString>
#include <QStringList>

namespace elster {

inline QString mandant;    // 3 characters
inline QString jahr;       // 4
inline QString periode;    // "01".."12"
inline QString steuerjahr; // 4

inline QString eingabedatei, sendedatei, antwortdatei;
inline QString ust_eingabedatei, ust_sendedatei, ust_antwortdatei;
inline QString lstb_eingabedatei, lstb_sendedatei, lstb_antwortdatei;
inline QString protokollantwortdatei;
inline QString abhol_quelldatei;
inline QStringList abholdateien; // the six step files of a fetch

} // namespace elster
