/*
 * Converts between the programs' Windows-1252 path bytes and QStrings: lokalerPfad resolves
 * against the installation directory through platform::fs::localPath, pfadBytes only encodes, and
 * dosText first maps DOS bytes to ANSI.
 */
#include "foundation/pfad.h"

#include "foundation/tpstring.h"
#include "platform/fs/path.h"
#include "platform/sys/sys.h"
#include "platform/text/codepage.h"

namespace foundation {

using platform::text::CodePage;

QString lokalerPfad(const QByteArray &pfad)
{
    return platform::fs::localPath(platform::sys::installationDir(),
                                   platform::text::decode(CodePage::Windows1252, pfad));
}

QByteArray pfadBytes(const QString &lokal)
{
    return platform::text::encode(CodePage::Windows1252, lokal);
}

QString dosText(const QByteArray &dos)
{
    return platform::text::decode(CodePage::Windows1252, asciitoansistr(dos));
}

} // namespace foundation
