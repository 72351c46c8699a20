#pragma once
// Windows paper-bin numbers to the input slots of the print service, one
// table per printer in the installation's "papierschaechte.ini":
//
//   [Kyocera FS-2100]
//   1=Tray1
//   2=Tray2
//   4=Manual

#include <QString>

#include <vector>

namespace platform::print {

inline constexpr const char *kSchachtDatei = "papierschaechte.ini";

class SchachtTabelle {
public:
    // Reads the file; a missing file gives an empty table.
    void laden(const QString &iniPfad);
    // The slot name for bin `schacht` of `drucker`; empty when the table has none.
    QString slot(const QString &drucker, int schacht) const;
    bool kennt(const QString &drucker) const;

private:
    struct Eintrag {
        QString drucker;
        int schacht;
        QString slot;
    };
    std::vector<Eintrag> eintraege_;
};

// One print-service job of a document whose pages need different slots: the
// print service takes one slot per job, so the document is split where the
// slot changes. Copies are printed as whole sets (pages 1..n, then 1..n).
struct Teilauftrag {
    QString slot;
    int erste = 0;  // page index from 0
    int anzahl = 0;
    int kopien = 1;
};
std::vector<Teilauftrag> teileAuftrag(const std::vector<QString> &slotJeSeite, int kopien);

} // namespace platform::print
