#pragma once
// Program-wide values that elsterlink sets at its start: the working folder,
// the help file, the signature file, the ISO-8859-1 switch and the signature
// password.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace elster_app {

// Working folder as the installer writes it: konf[1] + "elsterlink\".
inline QByteArray arbeitsordner;
// lower-case(konf[1] + "elsterlink\sig_zorvi_elster.pfx").
inline QByteArray signaturdatei;
// The envelope is written in ISO-8859-1 (command-line parameter "iso1").
inline bool iso_8859_1 = false;
// Held in memory only; never shown or logged.
inline QString signatur_passwort;

// The ISO-8859-1 switch from the program's arguments. Each argument is tested
// in turn, the program's own path first, and each test overwrites the switch:
// the last argument decides. Our own option "--installation DIR" (or
// "--installation=DIR") is not a program parameter and is passed over.
bool iso1_schalter(const QStringList &argumente);

// Sets the values above from konf[1] and the arguments; also the suite's
// help file name (konf[1] + "elsterlink.hlp").
void setze_startwerte(const QStringList &argumente);

} // namespace elster_app
