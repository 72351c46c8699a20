#pragma once
// What the programs report about the computer they run on besides host and
// user name: a remote session, the operating system, the architecture and the time
// stamp of the program file. Every value is read when asked; nothing throws.

#include <QDateTime>
#include <QString>

namespace platform::sys::hostinfo {

// (Host and user names: platform/sys/sys.h.)
// The environment variable CLIENTNAME (the client of a remote-desktop
// session); empty when it is not set.
QString clientname();
// The program runs in a remote session: an SSH login (SSH_CONNECTION,
// SSH_CLIENT), an xrdp session (XRDP_SESSION) or an X display of another
// host ("host:0").
bool remoteSitzung();
// Name and version of the distribution, e.g. "Debian GNU/Linux 12 (bookworm)".
QString betriebssystem();
// Kernel type and version, e.g. "linux 6.1.0-18-amd64".
QString kernelversion();
// The processor architecture of the computer and, when it differs, the one
// the program was built for, e.g. "x86_64" or "x86_64 (Programm: i386)".
QString architektur();
// Last change of the program file; invalid when the file cannot be read.
QDateTime programmzeitstempel(const QString &programmdatei);

} // namespace platform::sys::hostinfo
