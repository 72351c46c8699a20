#pragma once
// The output job of a filing job's protocol. The program prints through the
// suite's output engine (DruckerProtokoll); tests may record instead.

#include <QString>

namespace elster_app {

class ProtokollAusgabe {
public:
    virtual ~ProtokollAusgabe() = default;
    // Opens the output job (the engine asks for the device); false when the
    // user cancelled. `abbruchfenster`: show the print-abort window.
    virtual bool open(bool abbruchfenster) = 0;
    virtual void line(const QString &text) = 0;
    // Ends the job and shows or prints what was written.
    virtual void close() = 0;
};

// Through open_drucker, druckeln and close_drucker. Protocol lines that were
// converted for DOS devices go out in the DOS code page, others in ANSI.
class DruckerProtokoll : public ProtokollAusgabe {
public:
    bool open(bool abbruchfenster) override;
    void line(const QString &text) override;
    void close() override;
};

} // namespace elster_app
