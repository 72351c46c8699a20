/*
 * Answers questions about the running system from the environment, Qt and the password database.
 * The installation folder is resolved once by initInstallation and stored under a mutex;
 * installationDir reads it and recomputes it while nothing is stored.
 */
#include "platform/sys/sys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace platform::sys {

namespace {

// Guards g_installation, which setInstallationDir writes and installationDir reads.
std::mutex g_mutex;
QString g_installation;

QString fromEnvironment()
{
    const QString env = qEnvironmentVariable("SUITE_INSTALLATION");
    return env.isEmpty() ? programDir() : env;
}

} // namespace

bool testMode()
{
    return qEnvironmentVariableIsSet("AUTOTEST");
}

QString programDir()
{
    // Without a QCoreApplication the folder comes from the link /proc/self/exe; it is empty when
    // that link cannot be read.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    const QString target = exe.symLinkTarget();
    return target.isEmpty() ? QString() : QFileInfo(target).absolutePath();
}

QString initInstallation(const QStringList &arguments)
{
    QString dir;
    // Skips the program name at index 0; the first option found wins. A bare "--installation" as
    // the last argument has no value, so the search goes on.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == u"--installation" && i + 1 < arguments.size()) {
            dir = arguments[i + 1];
            break;
        }
        if (a.startsWith(u"--installation=")) {
            // 15 is the length of "--installation="; an empty value after it falls back to the
            // environment.
            dir = a.mid(15);
            break;
        }
    }
    if (dir.isEmpty())
        dir = fromEnvironment();
    // Relative paths are resolved against the current directory and cleaned, e.g. "inst/../x"
    // becomes "<cwd>/x".
    if (!dir.isEmpty())
        dir = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    // Stored even when empty; an empty stored value makes installationDir compute it again each
    // time.
    setInstallationDir(dir);
    return dir;
}

QString installationDir()
{
    {
        std::lock_guard lock(g_mutex);
        // The lock is released before fromEnvironment runs, so it is not held while the
        // environment and the program folder are read.
        if (!g_installation.isEmpty())
            return g_installation;
    }
    return fromEnvironment();
}

void setInstallationDir(const QString &dir)
{
    std::lock_guard lock(g_mutex);
    g_installation = dir;
}

QString userName()
{
    for (const char *var : {"USER", "LOGNAME"}) {
        const QString v = qEnvironmentVariable(var);
        if (!v.isEmpty())
            return v;
    }
    // Used only when both variables are empty or unset.
    if (const passwd *pw = ::getpwuid(::getuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return {};
}

QString hostName()
{
    return QSysInfo::machineHostName();
}

} // namespace platform::sys
