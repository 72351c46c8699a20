#pragma once
// Paths of the installation files (Windows spelling, code-page bytes) as
// local paths, found case-insensitively. See platform/fs/path.h.

#include <QByteArray>
#include <QString>

namespace foundation {

// The local path for a path as the programs hold it ("C:\ZORVI\mw"). The
// bytes are taken as Windows-1252, as the Windows file functions took them.
QString lokalerPfad(const QByteArray &pfad);

// The bytes of a local path in the same form (the inverse of lokalerPfad
// for paths that already are local).
QByteArray pfadBytes(const QString &lokal);

// Text in the DOS code page as the user sees it (through the suite's
// DOS-to-ANSI table).
QString dosText(const QByteArray &dos);

} // namespace foundation
