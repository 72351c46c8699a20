/*
 * Wires Qt-side dialogs and optional devices into an output engine, and prints the system info
 * report through that same engine.
 */
#include "foundation/ui/ausgabe_qt.h"

#include "foundation/tpstring.h"
#include "foundation/ui/fzorvi.h"
#include "platform/text/codepage.h"

#include <memory>

namespace foundation {

QtAusgabeDialoge &installiere_qt_ausgabe(Ausgabe3 &engine, const QtAusgabeGeraete &geraete)
{
    static std::unique_ptr<QtAusgabeDialoge> dialoge;
    auto neu = std::make_unique<QtAusgabeDialoge>(engine);
    neu->druckereinrichtung = geraete.druckereinrichtung;

    AusgabeUmgebung &u = engine.umgebung();
    // The engine is pointed at the new dialogs before the previous set is released below; the
    // destructor of that set closes any abort window it still holds.
    u.dialoge = neu.get();
    if (geraete.windowsDrucker)
        u.windows = geraete.windowsDrucker;
    if (geraete.vorschau)
        u.vorschau = geraete.vorschau;
    if (geraete.browser)
        u.browser = geraete.browser;
    dialoge = std::move(neu);

    // The lambda holds the engine by reference, so the engine must outlive this registration.
    TFZorvi::setSysteminfoAusgabe([&engine](const QList<InfoZeile> &zeilen) { drucke_systeminfo(engine, zeilen); });
    return *dialoge;
}

void drucke_systeminfo(Ausgabe3 &engine, const QList<InfoZeile> &zeilen)
{
    if (!engine.open_drucker())
        return;
    bool breit = false;
    for (const InfoZeile &z : zeilen) {
        // Wide print is switched only when it changes. Lines normal, wide, wide, normal give
        // breit(true) before the second line and breit(false) before the fourth. A wide last line
        // is reset after the loop.
        if (z.breit != breit) {
            breit = z.breit;
            engine.breit(breit);
        }
        engine.druckeln(ansitoasciistr(platform::text::encode(platform::text::CodePage::Windows1252, z.text)));
    }
    if (breit)
        engine.breit(false);
    engine.close_drucker();
}

} // namespace foundation
