/*
 * Reads host facts afresh on each call, from environment variables, QSysInfo and the program file;
 * nothing is cached.
 */
#include "platform/sys/hostinfo.h"

#include <QFileInfo>
#include <QSysInfo>

namespace platform::sys::hostinfo {

namespace {
QString env(const char *name) { return qEnvironmentVariable(name); }
} // namespace

QString clientname() { return env("CLIENTNAME"); }

bool remoteSitzung()
{
    // The SSH variables count only when they are non-empty; XRDP_SESSION counts as soon as it is
    // set, even when it is empty.
    if (!env("SSH_CONNECTION").isEmpty() || !env("SSH_CLIENT").isEmpty() || qEnvironmentVariableIsSet("XRDP_SESSION"))
        return true;
    // "host:0" is an X server elsewhere; ":0", "unix:0" and "localhost:10"
    // (SSH forwarding is caught above) are local.
    const QString display = env("DISPLAY");
    const int colon = display.lastIndexOf(u':');
    // The host is the part before the last colon. An empty DISPLAY (index -1) and ":0" (index 0)
    // are local. "unix:0", "localhost:10.0" and socket paths starting with "/" are local too;
    // "buero-pc:0" is remote.
    if (colon > 0) {
        const QString host = display.left(colon);
        return host != QLatin1String("unix") && host != QLatin1String("localhost") && !host.startsWith(u'/');
    }
    return false;
}

QString betriebssystem() { return QSysInfo::prettyProductName(); }

QString kernelversion() { return QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion(); }

QString architektur()
{
    const QString cpu = QSysInfo::currentCpuArchitecture();
    const QString build = QSysInfo::buildCpuArchitecture();
    // When they are equal only one name is returned, e.g. "x86_64".
    return cpu == build ? cpu : QStringLiteral("%1 (Programm: %2)").arg(cpu, build);
}

QDateTime programmzeitstempel(const QString &programmdatei)
{
    const QFileInfo fi(programmdatei);
    // Missing or unreadable gives a default, invalid QDateTime.
    if (!fi.exists() || !fi.isReadable())
        return {};
    return fi.lastModified();
}

} // namespace platform::sys::hostinfo
