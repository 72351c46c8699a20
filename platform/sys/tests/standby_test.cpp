/*
 * Tests StandbySperre against a small shell script written into a temporary folder and set as the
 * program to run. The script writes each argument it receives on its own line into a file "args"
 * in that folder, then either replaces itself with cat or exits with status 1. The first test
 * checks the exact argument list and the active state until release. The second checks that a
 * script exiting at once or a missing program gives no lock, and checks a third setup, with true
 * as the second argument of setProgramm, only where /run/systemd/system is absent.
 */
#include "platform/sys/standby.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

using platform::sys::StandbySperre;

namespace {

// A stand-in for systemd-inhibit: notes its arguments, then runs its command
// (or ends at once, like a refused inhibitor).
QString fakeInhibit(const QTemporaryDir &dir, bool refuse)
{
    const QString path = dir.filePath(refuse ? "refuse" : "inhibit");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\n");
    // The args file is written before anything else, so it also exists for the refusing variant;
    // "$@" keeps an argument with a blank, such as the reason text, on one line.
    f.write(("printf '%s\\n' \"$@\" > '" + dir.filePath("args") + "'\n").toUtf8());
    // exec cat keeps the process alive while it waits on its standard input; exit 1 ends it at
    // once with a failure status.
    f.write(refuse ? "exit 1\n" : "exec cat\n");
    f.close();
    // Owner execute permission is what lets the path be started as a program.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

TEST(StandbySperre, HoldsTheInhibitorUntilReleased)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    QTemporaryDir dir;
    StandbySperre s;
    s.setProgramm(fakeInhibit(dir, false), false);
    ASSERT_TRUE(s.sperren("QX", "Programm läuft"));
    EXPECT_TRUE(s.aktiv());
    QFile args(dir.filePath("args"));
    // The script runs in its own process, so the file may appear only after sperren returns; this
    // waits up to 50 × 20 ms = 1 s.
    for (int i = 0; i < 50 && !args.exists(); ++i)
        QThread::msleep(20);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // The expected list ends with cat, the command passed after the options.
    EXPECT_EQ(QString::fromUtf8(args.readAll()),
              QString("--what=sleep\n--mode=block\n--who=QX\n--why=Programm läuft\ncat\n"));
    s.freigeben();
    EXPECT_FALSE(s.aktiv());
}

TEST(StandbySperre, RefusedOrMissingInhibitorMeansNothingHeld)
{
    QTemporaryDir dir;
    StandbySperre refused;
    refused.setProgramm(fakeInhibit(dir, true), false);
    EXPECT_FALSE(refused.sperren("QX", "x"));
    EXPECT_FALSE(refused.aktiv());

    StandbySperre missing;
    missing.setProgramm(dir.filePath("gibtsnicht"), false);
    EXPECT_FALSE(missing.sperren("QX", "x"));

    StandbySperre noLogind;
    noLogind.setProgramm(fakeInhibit(dir, false), true);
    // Checked only where /run/systemd/system is absent; elsewhere the result of this case is not
    // tested.
    if (!QFile::exists("/run/systemd/system"))
        EXPECT_FALSE(noLogind.sperren("QX", "x"));
}
