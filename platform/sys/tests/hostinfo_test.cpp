/*
 * Checks hostinfo against the real process environment. Each case sets or clears the variables it
 * needs before calling the function, and the variables are not restored afterwards. The kernel
 * check expects Linux.
 */
#include "platform/sys/hostinfo.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace platform::sys;

namespace {

// Sets or clears the variables of a remote session for one case.
struct SessionEnv {
    // In these fields, nullptr means the variable is removed rather than set.
    const char *sshConnection;
    const char *xrdp;
    const char *display;
    bool remote;
};

void setOrClear(const char *name, const char *value)
{
    if (value)
        qputenv(name, value);
    else
        qunsetenv(name);
}

} // namespace

TEST(HostInfo, RemoteSessionIsRecognisedFromTheEnvironment)
{
    // The cases cover the local DISPLAY forms, an unset DISPLAY, an SSH login, an xrdp session and
    // the display of another host.
    const SessionEnv cases[] = {
        {nullptr, nullptr, ":0", false},
        {nullptr, nullptr, nullptr, false},
        {nullptr, nullptr, "unix:0", false},
        {nullptr, nullptr, "localhost:10.0", false},
        {"10.0.0.5 50000 10.0.0.1 22", nullptr, ":0", true},
        {nullptr, "1", ":10", true},
        {nullptr, nullptr, "buero-pc:0", true},
    };
    // Cleared once for all cases, so only SSH_CONNECTION, XRDP_SESSION and DISPLAY decide.
    qunsetenv("SSH_CLIENT");
    for (const auto &c : cases) {
        setOrClear("SSH_CONNECTION", c.sshConnection);
        setOrClear("XRDP_SESSION", c.xrdp);
        setOrClear("DISPLAY", c.display);
        EXPECT_EQ(hostinfo::remoteSitzung(), c.remote) << (c.display ? c.display : "(kein DISPLAY)");
    }
}

TEST(HostInfo, ClientNameIsTheEnvironmentVariableOnly)
{
    qunsetenv("CLIENTNAME");
    EXPECT_TRUE(hostinfo::clientname().isEmpty());
    qputenv("CLIENTNAME", "KASSE2");
    EXPECT_EQ(hostinfo::clientname(), QString("KASSE2"));
}

TEST(HostInfo, SystemAndArchitectureAreFilled)
{
    EXPECT_FALSE(hostinfo::betriebssystem().isEmpty());
    // QSysInfo gives the kernel type in lower case, so a Linux host yields "linux " followed by
    // the version.
    EXPECT_TRUE(hostinfo::kernelversion().startsWith("linux "));
    EXPECT_TRUE(hostinfo::architektur().startsWith(QSysInfo::currentCpuArchitecture()));
}

TEST(HostInfo, ProgramTimeStampIsTheFileTimeOrInvalid)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("QX"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The modification time is set explicitly, so the expected value does not depend on when the
    // test runs.
    const QDateTime when(QDate(2024, 3, 5), QTime(7, 8, 9));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    f.close();
    EXPECT_EQ(hostinfo::programmzeitstempel(f.fileName()), when);
    // A path that does not exist gives an invalid time rather than an error.
    EXPECT_FALSE(hostinfo::programmzeitstempel(dir.filePath("fehlt")).isValid());
}
