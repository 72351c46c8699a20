#pragma once
// Texts and names of the crypto layer's error codes as the transfer protocol
// prints them (codes: platform/crypto/fehler.h).

#include <QString>

namespace elster {

QString sb_fehlertext(int code);
QString sb_fehlername(int code);
// The code as four upper-case hexadecimal digits ("2009" for 8201).
QString fehlercode_hex(int code);

} // namespace elster
