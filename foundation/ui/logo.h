#pragma once
// Module Logo: the suite's logo in the middle of a main window. A logo file
// "zorvi64.zlg" beside the program carries two pictures (normal and large
// windows); without one the suite's own logo is painted.
//
// Logo file, all numbers little-endian:
//   0        4   not interpreted
//   4        2   kind of picture 1 (2 JPEG, 1 not supported, others ignored)
//   6        4   length L1 of picture 1 (signed)
//   10       L1  picture 1
//   10+L1    2   kind of picture 2
//   12+L1    4   length L2 of picture 2
//   16+L1    L2  picture 2

#include <QByteArray>
#include <QSize>
#include <QString>

#include <stdexcept>

class QPaintDevice;

namespace foundation {

inline constexpr const char *kLogodateiName = "zorvi64.zlg";
inline constexpr int kLogoArtNichtUnterstuetzt = 1;
inline constexpr int kLogoArtJpeg = 2;

// A logo file that cannot be read or is damaged; German text.
class LogoFehler : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LogoBild {
    int art = 0;
    QByteArray daten;
};

// Picture nr (1 or 2) of a logo file's bytes / of a logo file.
// Throws LogoFehler when the bytes end before the picture does.
LogoBild lies_logobild(const QByteArray &datei, int nr, const QString &dateiname = {});
LogoBild lies_logodatei(const QString &pfad, int nr);
// Builds a logo file (tests and the installation tools).
QByteArray baue_logodatei(const LogoBild &bild1, const LogoBild &bild2);

// The suite's own logo, painted by our code: open once, paint into the
// image (at 0, 0, in its fixed size), close when the program ends.
QSize logoGroesse(); // 529 x 345
void LogoOeffnen();
void LogoZeichnen(QPaintDevice *geraet);
void LogoSchliessen();

} // namespace foundation
