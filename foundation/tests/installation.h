/*
 * Gives each test its own installation folder: the constructor optionally copies the fixture tree
 * into a temporary folder that deletes itself, points the platform's installation directory at it,
 * resets hdinit, the program name and the last file-system error, and installs a program-end
 * handler that throws ProgrammEnde with the exit code. The destructor removes the handler and the
 * directory setting before the members are destroyed. ui_ is declared before scope_, so it exists
 * when scope_ installs it and outlives it.
 */
#pragma once
// A copy of the fixture installation in a temporary folder, made the
// installation of the process, with a recording Ui and a program end that
// throws instead of exiting.

#include "foundation/allgemei.h"
#include "foundation/hdinit.h"
#include "foundation/ui.h"
#include "platform/fs/fileio.h"
#include "platform/sys/sys.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

struct ProgrammEnde : std::runtime_error {
    // Holds the value passed to the program end, so a test can check it after catching.
    int code;
    explicit ProgrammEnde(int c) : std::runtime_error("Programmende"), code(c) {}
};

class Installation {
public:
    explicit Installation(bool fixture = true)
        : scope_(ui_)
    {
        dir_.setAutoRemove(true);
        if (fixture)
            copyTree(QStringLiteral(TEST_DATA_DIR "/installation"), dir_.path());
        platform::sys::setInstallationDir(dir_.path());
        foundation::hdinit_zuruecksetzen();
        foundation::name.clear();
        // Discards any error left by an earlier test, so checks on the last error see only this
        // test's operations.
        platform::fs::takeLastError();
        foundation::setze_programmende([](int code) { throw ProgrammEnde(code); });
    }
    ~Installation()
    {
        foundation::setze_programmende({});
        platform::sys::setInstallationDir({});
        foundation::hdinit_zuruecksetzen();
    }

    QString path() const { return dir_.path(); }
    QString file(const QString &rel) const { return dir_.path() + u'/' + rel; }
    foundation::RecordingUi &ui() { return ui_; }

    void write(const QString &rel, const QByteArray &bytes) const
    {
        QFile f(file(rel));
        // ASSERT_TRUE works here only because the function returns void; a failed open ends this
        // helper, not the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << rel.toStdString();
        f.write(bytes);
    }
    void remove(const QString &rel) const { ASSERT_TRUE(QFile::remove(file(rel))) << rel.toStdString(); }

private:
    static void copyTree(const QString &from, const QString &to)
    {
        QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString src = it.next();
            // Keeps the path relative to from, so from/a/b.dat becomes to/a/b.dat; mkpath creates
            // the subfolder first because QFile::copy does not.
            const QString dst = to + src.mid(from.size());
            QDir().mkpath(QFileInfo(dst).path());
            QFile::copy(src, dst);
            // Copies get owner read and write, so tests can overwrite or delete them even when the
            // source files are read-only.
            QFile(dst).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
    }

    QTemporaryDir dir_;
    foundation::RecordingUi ui_;
    foundation::ScopedUi scope_;
};
