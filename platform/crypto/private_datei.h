#pragma once
// Writing files that hold secrets: created with mode 0600 whatever the
// umask, written whole to a temporary file in the same folder and renamed
// over the target.

#include <QByteArray>
#include <QString>

namespace platform::crypto {

// False on any error; the target is then unchanged and no temporary file stays.
bool schreibe_private_datei(const QString &pfad, const QByteArray &inhalt);

} // namespace platform::crypto
