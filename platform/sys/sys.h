#pragma once
// The running system: test mode, the installation folder, user and host.

#include <QString>
#include <QStringList>

namespace platform::sys {

// Test mode is on when the environment variable AUTOTEST is set (any value).
bool testMode();

// The folder of the running program (empty before it can be known).
QString programDir();

// The installation folder: the option "--installation DIR" (or
// "--installation=DIR") of `arguments`, else the environment variable
// SUITE_INSTALLATION, else the program's folder. Also remembers it for
// installationDir().
QString initInstallation(const QStringList &arguments);

// The remembered installation folder; before initInstallation it is worked
// out from the environment and the program's folder.
QString installationDir();
void setInstallationDir(const QString &dir);

// The login name of the user (USER, else LOGNAME, else the password entry).
QString userName();

// The host name of this machine.
QString hostName();

} // namespace platform::sys
