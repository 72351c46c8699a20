#pragma once
// Windows paths of the installation (as the installer wrote them, "C:\ZORVI\")
// become local paths: backslashes turn into slashes, a drive letter maps to a
// folder through "laufwerke.ini" ([Laufwerke] C=/srv/zorvi) in the
// installation folder, and without an entry to the installation folder itself.
// Existing files are found whatever the case of each path component.

#include <QString>

namespace platform::fs {

// The local form of a Windows path. A path that is already absolute on this
// system ("/...") is returned as it is; a relative path counts from the
// installation folder; "\x" without a drive uses the installation folder as
// its root. Nothing is looked up on disk except "laufwerke.ini".
QString mapPath(const QString &installationDir, const QString &windowsPath);

// The folder that a drive letter maps to (see mapPath).
QString driveFolder(const QString &installationDir, QChar drive);

// The existing file or folder whose path matches `path` with each component
// compared case-insensitively; an exact match wins. Empty when there is none.
QString findExisting(const QString &path);

// The path to use for `path`: the existing spelling when it exists; otherwise
// the existing spelling of the longest existing leading folders followed by
// the rest as given (new files keep the spelling the caller chose).
QString resolve(const QString &path);

// mapPath followed by resolve.
QString localPath(const QString &installationDir, const QString &windowsPath);

// True when a file (not a folder) exists at `path`, found case-insensitively.
bool fileExists(const QString &path);

} // namespace platform::fs
