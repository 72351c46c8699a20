// Paper bins: the per-printer slot table and the split of a document into
// one print-service job per slot.

#include "platform/print/schaechte.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::print::SchachtTabelle;
using platform::print::Teilauftrag;
using platform::print::teileAuftrag;

namespace {

// Checks the two halves of paper-bin handling. SchachtTabelle reads an INI file of printer
// sections that map bin numbers to slot names; section names are compared without case.
// teileAuftrag turns the slot of each page and a copy count into a list of jobs. Each job is given
// as slot, first page, page count and copies.
TEST(SchachtTabelle, MapsBinsOfAPrinterToSlotsIgnoringCase)
{
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("papierschaechte.ini"));
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // "2 = Tray2" shows that spaces around key and value are dropped. The non-numeric key "x"
    // yields no bin. Bin 3 is absent, so its slot is empty.
    f.write("[Kyocera_FS]\r\n1=Tray1\r\n2 = Tray2\r\n4=Manual\r\nx=Kaputt\r\n[Andere]\r\n1=Upper\r\n");
    f.close();
    SchachtTabelle t;
    t.laden(pfad);
    EXPECT_EQ(t.slot(QStringLiteral("kyocera_fs"), 1), QStringLiteral("Tray1"));
    EXPECT_EQ(t.slot(QStringLiteral("Kyocera_FS"), 2), QStringLiteral("Tray2"));
    EXPECT_EQ(t.slot(QStringLiteral("Kyocera_FS"), 3), QString());
    EXPECT_EQ(t.slot(QStringLiteral("Andere"), 1), QStringLiteral("Upper"));
    EXPECT_TRUE(t.kennt(QStringLiteral("ANDERE")));
    EXPECT_FALSE(t.kennt(QStringLiteral("Neu")));

    // A missing file gives an empty table without an error; every lookup then returns an empty
    // slot.
    SchachtTabelle leer;
    leer.laden(dir.filePath(QStringLiteral("fehlt.ini")));
    EXPECT_EQ(leer.slot(QStringLiteral("Kyocera_FS"), 1), QString());
}

// One slot throughout keeps all copies in one job. Once a job is split, the copies are printed as
// whole sets: {a, b} with 2 copies gives a, b, a, b, each with 1 copy. No pages give no jobs.
TEST(TeileAuftrag, SplitsWhereTheSlotChangesAndPrintsCopiesAsSets)
{
    struct Fall {
        const char *name;
        std::vector<QString> slotFolge;
        int kopien;
        std::vector<Teilauftrag> erwartet;
    };
    const QString a = QStringLiteral("Tray1"), b = QStringLiteral("Tray2");
    const Fall faelle[] = {
        {"one slot keeps the copies in one job", {a, a, a}, 3, {{a, 0, 3, 3}}},
        {"first page from another tray", {a, b, b}, 1, {{a, 0, 1, 1}, {b, 1, 2, 1}}},
        {"copies of a split job", {a, b}, 2, {{a, 0, 1, 1}, {b, 1, 1, 1}, {a, 0, 1, 1}, {b, 1, 1, 1}}},
        {"back to the first tray", {a, b, a}, 1, {{a, 0, 1, 1}, {b, 1, 1, 1}, {a, 2, 1, 1}}},
        {"no pages", {}, 2, {}},
    };
    for (const Fall &f : faelle) {
        const auto teile = teileAuftrag(f.slotFolge, f.kopien);
        // Sizes are compared first, so indexing erwartet stays within range.
        ASSERT_EQ(teile.size(), f.erwartet.size()) << f.name;
        for (std::size_t i = 0; i < teile.size(); ++i) {
            EXPECT_EQ(teile[i].slot, f.erwartet[i].slot) << f.name << " " << i;
            EXPECT_EQ(teile[i].erste, f.erwartet[i].erste) << f.name << " " << i;
            EXPECT_EQ(teile[i].anzahl, f.erwartet[i].anzahl) << f.name << " " << i;
            EXPECT_EQ(teile[i].kopien, f.erwartet[i].kopien) << f.name << " " << i;
        }
    }
}

} // namespace
