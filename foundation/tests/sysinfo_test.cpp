/*
 * Tests the system information report. sammle_sysinfo gathers a SysinfoDaten, systeminfo_zeilen
 * turns it into lines that each carry a wide flag, and systeminfo_text joins them for comparison
 * with a golden file. The fixture fixes the konf paths, the config path, the database and currency
 * flags and the environment, then switches to a temporary working folder and opens the network
 * there. As a result, only host-dependent values differ from the golden text, and these are
 * substituted into its placeholders.
 */
#include "foundation/sysinfo.h"

#include "foundation/hdinit.h"
#include "foundation/netzwerk.h"
#include "foundation/ui.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

using namespace foundation;

namespace {

QString golden()
{
    QFile f(QStringLiteral(TEST_DATA_DIR "/sysinfo/bericht.txt"));
    // EXPECT is used instead of ASSERT because ASSERT cannot return a QString; a missing file
    // gives an empty expectation and so a failed comparison.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
}

class SysinfoTest : public ::testing::Test {
protected:
    QTemporaryDir arbeitsordner;
    QString altesVerzeichnis = QDir::currentPath();
    RecordingUi rec;
    ScopedUi scoped{rec};

    void SetUp() override
    {
        hdinit_zuruecksetzen();
        // Entry 0 is empty, so konf[1] is the base folder itself and konf[2..12] are its
        // subfolders; konf[13] lies outside it.
        const char *ordner[12] = {"", "STAMM\\", "ADRESSEN\\", "ANGEBOTE\\", "AUFMASSE\\", "BRIEFE\\",
                                  "TEMP\\", "OVERLAY\\", "USER\\M\x9aLLER\\", "AUSLAG\\", "BAUST\\", "MANDANT\\"};
        for (int i = 0; i < 12; ++i)
            konf[size_t(i + 1)] = QByteArray("C:\\ZORVI\\") + ordner[i];
        konf[13] = "C:\\NICHTGEDRUCKT\\";
        konfig_pfad = "/srv/zorvi/";
        f_dbneu = true;
        f_basiswaehrung_euro = true;
        // Clearing the remote-session variables and setting DISPLAY keeps the report independent
        // of the session the tests run in.
        qunsetenv("CLIENTNAME");
        qunsetenv("SSH_CONNECTION");
        qunsetenv("SSH_CLIENT");
        qunsetenv("XRDP_SESSION");
        qputenv("DISPLAY", ":0");
        // The temporary folder becomes the working folder so the KONF.DAT check and {VERZEICHNIS}
        // see a known place; TearDown restores the previous one.
        QDir::setCurrent(arbeitsordner.path());
        ASSERT_TRUE(NetzwerkInit(arbeitsordner.path()));
    }
    void TearDown() override
    {
        NetzwerkEnde();
        QDir::setCurrent(altesVerzeichnis);
        hdinit_zuruecksetzen();
    }
};

} // namespace

TEST_F(SysinfoTest, ReportMatchesTheGoldenTextWithTheHostValues)
{
    const SysinfoDaten d = sammle_sysinfo(false);
    // Falls back to /proc/self/exe when Qt reports no application path, so {PROGRAMM} and the
    // program date come from the running test binary.
    const QString programm = QCoreApplication::applicationFilePath().isEmpty()
                                 ? QFileInfo("/proc/self/exe").canonicalFilePath()
                                 : QCoreApplication::applicationFilePath();
    const QDateTime pdatum = QFileInfo(programm).lastModified();
    QString erwartet = golden();
    erwartet.replace("{PROGRAMM}", programm)
        .replace("{VERZEICHNIS}", QDir::currentPath())
        .replace("{PDATUM}", pdatum.toString("dd.MM.yyyy"))
        .replace("{PZEIT}", pdatum.toString("HH:mm:ss"))
        .replace("{STATION}", QString::number(netz_station()))
        .replace("{BETRIEBSSYSTEM}", QSysInfo::prettyProductName())
        .replace("{KERNEL}", QSysInfo::kernelType() + " " + QSysInfo::kernelVersion())
        .replace("{ARCHITEKTUR}", QSysInfo::currentCpuArchitecture())
        .replace("{RECHNER}", GetComputerName2())
        .replace("{ANWENDER}", ermittle_anwendername())
        .replace("{DATUM}", QDate::currentDate().toString("dd.MM.yyyy"));
    EXPECT_EQ(systeminfo_text(systeminfo_zeilen(d)).toStdString(), erwartet.toStdString());
}

TEST_F(SysinfoTest, TitleIsWidePrintAndOnlyTheTitle)
{
    const auto zeilen = systeminfo_zeilen(sammle_sysinfo());
    ASSERT_GE(zeilen.size(), 4);
    EXPECT_TRUE(zeilen[0].breit && zeilen[1].breit && zeilen[2].breit);
    for (int i = 3; i < zeilen.size(); ++i)
        EXPECT_FALSE(zeilen[i].breit) << i;
}

TEST_F(SysinfoTest, OptionalLinesFollowTheirConditions)
{
    struct Fall {
        const char *name;
        void (*setze)(SysinfoDaten &);
        const char *zeile;
        bool vorhanden;
    };
    const Fall faelle[] = {
        {"konf.dat im aktuellen Verzeichnis", [](SysinfoDaten &d) { d.konfImAktuellenVerzeichnis = true; },
         "KONF.DAT gelesen in: ", false},
        {"Client gesetzt", [](SysinfoDaten &d) { d.clientname = "THIN07"; }, "Clientname   : THIN07", true},
        {"Client nur Leerzeichen", [](SysinfoDaten &d) { d.clientname = "  "; }, "Clientname   : ", false},
        {"Remote", [](SysinfoDaten &d) { d.remote = true; }, "Remote", true},
        {"DOS-Druck", [](SysinfoDaten &d) { d.dosdruck = true; }, "DOS-Druck ist aktiv", true},
        {"Standardformat", [](SysinfoDaten &d) { d.dbneu = false; }, "Datenbankformat : Standard", true},
        {"Basiswährung DM", [](SysinfoDaten &d) { d.basiswaehrungEuro = false; d.weh = "DM"; },
         "Zorvimatik-Basiswährung = DM", true},
        {"Programmdatum unlesbar", [](SysinfoDaten &d) { d.programmdatum = {}; }, "Programmdatum : ", false},
        {"DB Protokoll", [](SysinfoDaten &d) { d.dbProtokoll = "SQLite"; }, "DB Protokoll : SQLite", true},
    };
    // Each case starts from fresh data, changes one field and checks whether some line starts with
    // the case's prefix; vorhanden says whether such a line must appear, e.g. a client name of
    // only blanks must give no client line.
    for (const Fall &f : faelle) {
        SysinfoDaten d = sammle_sysinfo();
        f.setze(d);
        bool gefunden = false;
        for (const InfoZeile &z : systeminfo_zeilen(d))
            gefunden = gefunden || z.text.startsWith(QString::fromUtf8(f.zeile));
        EXPECT_EQ(gefunden, f.vorhanden) << f.name;
    }
}

TEST_F(SysinfoTest, KonfDatInTheCurrentDirectoryIsFoundInAnyCase)
{
    QFile f(arbeitsordner.filePath("KONF.DAT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The file is created empty; only its presence in the current folder matters.
    EXPECT_TRUE(sammle_sysinfo().konfImAktuellenVerzeichnis);
}

TEST(SysinfoProgrammdatum, DateAndTimeLine)
{
    EXPECT_EQ(SchreibeProgrammdatum(QDateTime(QDate(2013, 1, 2), QTime(3, 4, 5))),
              QString("Programmdatum : 02.01.2013       Uhrzeit : 03:04:05"));
    // An invalid date and time give an empty line rather than zeros.
    EXPECT_TRUE(SchreibeProgrammdatum({}).isEmpty());
}
