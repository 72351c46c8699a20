/*
 * Maps each printer's paper-bin numbers to print-service slot names read from an INI file, one
 * section per printer. Also splits a document's pages into jobs wherever the slot changes.
 */
#include "platform/print/schaechte.h"

#include "platform/ini/inifile.h"

#include <algorithm>

namespace platform::print {

void SchachtTabelle::laden(const QString &iniPfad)
{
    // Cleared first, so a file that fails to load leaves an empty table.
    eintraege_.clear();
    ini::IniFile ini(iniPfad);
    if (ini.load().failed())
        return;
    for (const QString &drucker : ini.sectionNames()) {
        for (const QString &key : ini.sectionKeys(drucker)) {
            bool ok = false;
            const int schacht = key.trimmed().toInt(&ok);
            const QString slot = ini.readString(drucker, key).trimmed();
            // Keys that are not integers and empty values are skipped.
            if (ok && !slot.isEmpty())
                eintraege_.push_back({drucker, schacht, slot});
        }
    }
}

QString SchachtTabelle::slot(const QString &drucker, int schacht) const
{
    // Printer names match without regard to case; with duplicate entries the first one in the
    // table wins.
    for (const Eintrag &e : eintraege_)
        if (e.schacht == schacht && e.drucker.compare(drucker, Qt::CaseInsensitive) == 0)
            return e.slot;
    return {};
}

bool SchachtTabelle::kennt(const QString &drucker) const
{
    return std::any_of(eintraege_.begin(), eintraege_.end(),
                       [&](const Eintrag &e) { return e.drucker.compare(drucker, Qt::CaseInsensitive) == 0; });
}

std::vector<Teilauftrag> teileAuftrag(const std::vector<QString> &slotJeSeite, int kopien)
{
    std::vector<Teilauftrag> teile;
    for (int i = 0; i < int(slotJeSeite.size()); ++i) {
        // Example: slots "", "A", "A" give the runs "" from page 0 with one page and "A" from page
        // 1 with two pages.
        if (teile.empty() || teile.back().slot != slotJeSeite[i])
            teile.push_back({slotJeSeite[i], i, 0, 1});
        ++teile.back().anzahl;
    }
    kopien = std::max(1, kopien);
    // A single run keeps all copies in one job. With several runs, the whole run list repeats once
    // per copy. An empty page list gives no parts.
    if (teile.size() == 1) {
        teile.front().kopien = kopien;
        return teile;
    }
    std::vector<Teilauftrag> saetze;
    for (int k = 0; k < kopien; ++k)
        saetze.insert(saetze.end(), teile.begin(), teile.end());
    return saetze;
}

} // namespace platform::print
