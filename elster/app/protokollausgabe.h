#pragma once
// SEAM: the output job of a filing job's protocol. The suite's output engine
// (open_drucker, druckeln, close_drucker) is being built in foundation; until
// it is there the protocol goes to the screen file "DRUCK.TMP" in the
// temporary folder konf[7] and is shown in a message window. Once the engine
// is on main, BildschirmProtokoll is replaced by one that calls it.

#include <QString>
#include <QStringList>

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

class BildschirmProtokoll : public ProtokollAusgabe {
public:
    bool open(bool abbruchfenster) override;
    void line(const QString &text) override;
    void close() override;

    // The file the last job wrote.
    QString datei() const { return FDatei; }

private:
    QStringList FZeilen;
    QString FDatei;
    bool FOffen = false;
};

} // namespace elster_app
