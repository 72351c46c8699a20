#pragma once
// Engine texts (DOS code page) shown in the device dialogs.

#include "foundation/tpstring.h"
#include "platform/text/codepage.h"

#include <QByteArray>
#include <QString>

namespace foundation {

inline QString dosAnzeige(const QByteArray &dos)
{
    return platform::text::decode(platform::text::CodePage::Windows1252, asciitoansistr(dos));
}

} // namespace foundation
