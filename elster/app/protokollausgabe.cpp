/*
 * Sends a job's protocol to the suite's printer engine, one line at a time.
 */
#include "elster/app/protokollausgabe.h"

#include "elster/core/protokoll.h"
#include "foundation/ausgabe.h"
#include "platform/text/codepage.h"

namespace elster_app {

using platform::text::CodePage;

bool DruckerProtokoll::open(bool abbruchfenster)
{
    foundation::ausgabe3().setze_abbruchfenster(abbruchfenster);
    return foundation::open_drucker();
}

void DruckerProtokoll::line(const QString &text)
{
    // Lines converted for DOS devices use code page 850; all others use Windows-1252.
    const CodePage seite = elster::protokoll_ascii ? CodePage::Cp850 : CodePage::Windows1252;
    // At most 255 encoded bytes are printed per line.
    foundation::druckeln(platform::text::encode(seite, text).left(255));
}

void DruckerProtokoll::close() { foundation::close_drucker(); }

} // namespace elster_app
