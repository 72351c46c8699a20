/*
 * Tests the environment helpers: testMode depends only on whether AUTOTEST is set,
 * initInstallation takes the folder from the --installation option, then SUITE_INSTALLATION, then
 * the program folder, and user and host names are not empty.
 */
#include "platform/sys/sys.h"

#include <QDir>

#include <gtest/gtest.h>
#include <cstdlib>

using namespace platform::sys;

TEST(Sys, TestModeFollowsTheEnvironmentVariable)
{
    ::unsetenv("AUTOTEST");
    EXPECT_FALSE(testMode());
    ::setenv("AUTOTEST", "", 1); // any value, even empty
    EXPECT_TRUE(testMode());
    ::unsetenv("AUTOTEST");
}

TEST(Sys, InstallationFromOptionThenEnvironmentThenProgramFolder)
{
    ::setenv("SUITE_INSTALLATION", "/tmp/aus-umgebung", 1);
    // The option with a separate value wins over the variable set just above, and installationDir
    // then returns what initInstallation chose.
    EXPECT_EQ(initInstallation({"prog", "--installation", "/tmp/aus-option"}), "/tmp/aus-option");
    EXPECT_EQ(installationDir(), "/tmp/aus-option");
    // The "=" form is accepted too, and the trailing slash is dropped.
    EXPECT_EQ(initInstallation({"prog", "--installation=/tmp/gleich/"}), "/tmp/gleich");
    // A plain argument is not the option, so the environment variable decides.
    EXPECT_EQ(initInstallation({"prog", "dokument.rtf"}), "/tmp/aus-umgebung");
    ::unsetenv("SUITE_INSTALLATION");
    // With neither option nor variable the program folder is used, and it must exist.
    EXPECT_EQ(initInstallation({"prog"}), programDir());
    EXPECT_FALSE(programDir().isEmpty());
    EXPECT_TRUE(QDir(programDir()).exists());
}

TEST(Sys, UserAndHostAreKnown)
{
    EXPECT_FALSE(userName().isEmpty());
    EXPECT_FALSE(hostName().isEmpty());
}
