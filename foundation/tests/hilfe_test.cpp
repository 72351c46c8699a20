/*
 * Tests that help requests end as HTML pages under Zorvi/hilfe/<help file name without
 * extension>/, shown through the window callback set by setze_hilfefenster. Fenster collects each
 * page path that is requested. Its destructor clears the callback, so no later call reaches a
 * destroyed object.
 */
#include "foundation/hilfe.h"

#include "foundation/fnix_globals.h"
#include "installation.h"

using namespace foundation;

namespace {

struct Fenster {
    QStringList seiten;
    Fenster() { setze_hilfefenster([this](const QString &s) { seiten << s; }); }
    ~Fenster() { setze_hilfefenster({}); }
};

} // namespace

TEST(Hilfe, TopicPageElseIndex)
{
    Installation inst;
    Fenster fenster;
    hilfe_chm("C:\\ZORVI\\QUODOC.CHM", 120);
    hilfe_chm("C:\\ZORVI\\quodoc.hlp", 999); // another extension: the same folder
    hilfe_chm("C:\\ZORVI\\quodoc.chm", 0);
    // Topic 120 opens 120.html. Topics 999 and 0 open index.html. The case and extension of the
    // help file name do not change the folder.
    EXPECT_EQ(fenster.seiten, QStringList({inst.file("Zorvi/hilfe/quodoc/120.html"), inst.file("Zorvi/hilfe/quodoc/index.html"),
                                           inst.file("Zorvi/hilfe/quodoc/index.html")}));
    EXPECT_TRUE(inst.ui().events.isEmpty());
}

TEST(Hilfe, ArtTwoTakesTheTopicOfTheRunningCommand)
{
    Installation inst;
    Fenster fenster;
    helpfilename = "C:\\ZORVI\\quodoc.chm";
    DialogHelpId = 120;
    // Art 2 opens the page of DialogHelpId in helpfilename, while art 0 opens the index.
    hilfe(2, nullptr, 5);
    hilfe(0, nullptr, 5);
    EXPECT_EQ(fenster.seiten, QStringList({inst.file("Zorvi/hilfe/quodoc/120.html"), inst.file("Zorvi/hilfe/quodoc/index.html")}));
    // The globals are reset so that later tests start without a help file.
    helpfilename.clear();
    DialogHelpId = 0;
}

TEST(Hilfe, MissingFolderIsReportedAndTheWindowAskedAllTheSame)
{
    Installation inst;
    Fenster fenster;
    hilfe_chm("C:\\ZORVI\\QX.CHM", 3);
    ASSERT_EQ(inst.ui().events.size(), 1);
    // The missing folder is reported once, and the window is still asked for its index page.
    EXPECT_EQ(inst.ui().events[0], "message|Hinweis|Hilfe-Datei nicht gefunden (" + inst.file("Zorvi/hilfe/QX") + ")");
    EXPECT_EQ(fenster.seiten, QStringList({inst.file("Zorvi/hilfe/QX/index.html")}));
}
