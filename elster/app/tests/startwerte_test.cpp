/*
 * Tests the startup values. iso1_schalter decides from the last command-line parameter, or from
 * the program path when there are no parameters, whether ISO-8859-1 mode is on. setze_startwerte
 * derives the working folder, help file name and signature file from konf[1] and clears the
 * signature password. hdinit_zuruecksetzen restores the foundation globals after each test.
 */
#include "elster/app/startwerte.h"

#include "foundation/allgemei_globals.h"
#include "foundation/hdinit.h"

#include <gtest/gtest.h>

using namespace elster_app;

namespace {

struct IsoFall {
    const char *name;
    QStringList argumente;
    bool erwartet;
};

class Iso1 : public ::testing::TestWithParam<IsoFall> {};

TEST_P(Iso1, LastParameterDecides)
{
    EXPECT_EQ(iso1_schalter(GetParam().argumente), GetParam().erwartet);
}

// Per these cases the match is case-insensitive and may sit inside a word. The --installation
// option and its value are passed over, whether the value follows as a separate parameter or after
// '='.
INSTANTIATE_TEST_SUITE_P(
    Parameter, Iso1,
    ::testing::Values(
        IsoFall{"none", {"/usr/bin/elsterlink"}, false},
        IsoFall{"single", {"/usr/bin/elsterlink", "iso1"}, true},
        IsoFall{"singleCapitals", {"/usr/bin/elsterlink", "ISO1"}, true},
        IsoFall{"insideAWord", {"/usr/bin/elsterlink", "/Iso1Modus"}, true},
        IsoFall{"lastDecidesOn", {"/usr/bin/elsterlink", "x", "iso1"}, true},
        IsoFall{"lastDecidesOff", {"/usr/bin/elsterlink", "iso1", "x"}, false},
        IsoFall{"ownPathWithoutParameters", {"/opt/iso1/elsterlink"}, true},
        IsoFall{"installationOptionPassedOver", {"/usr/bin/elsterlink", "iso1", "--installation", "/srv/a"}, true},
        IsoFall{"installationOptionWithEquals", {"/usr/bin/elsterlink", "iso1", "--installation=/srv/a"}, true},
        IsoFall{"installationFolderIsNoParameter", {"/usr/bin/elsterlink", "--installation", "/srv/iso1"}, false},
        IsoFall{"otherText", {"/usr/bin/elsterlink", "iso"}, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Traced: konf[1] "C:\ZORVI\" gives the working folder "C:\ZORVI\elsterlink\" and the help file
// "C:\ZORVI\elsterlink.hlp".
TEST(Startwerte, FolderHelpAndSignatureFileFromKonf1)
{
    foundation::konf[1] = "C:\\ZORVI\\";
    signatur_passwort = QStringLiteral("geheim");
    setze_startwerte({"/usr/bin/elsterlink", "ISO1"});

    EXPECT_EQ(arbeitsordner, QByteArray("C:\\ZORVI\\elsterlink\\"));
    EXPECT_EQ(foundation::helpfilename, QByteArray("C:\\ZORVI\\elsterlink.hlp"));
    // The whole name lower case, konf[1] included.
    EXPECT_EQ(signaturdatei, QByteArray("c:\\zorvi\\elsterlink\\sig_zorvi_elster.pfx"));
    EXPECT_TRUE(iso_8859_1);
    EXPECT_TRUE(signatur_passwort.isEmpty());

    setze_startwerte({"/usr/bin/elsterlink"});
    EXPECT_FALSE(iso_8859_1);
    // Restores the foundation globals so that konf[1] and helpfilename don't leak into other
    // tests.
    foundation::hdinit_zuruecksetzen();
}

// konf[1] here is 94 characters (3 + 90 + 1), yet the help file name comes out at exactly 80, its
// kept capacity.
TEST(Startwerte, HelpFileNameKeepsItsCapacity)
{
    foundation::konf[1] = "C:\\" + QByteArray(90, 'A') + "\\";
    setze_startwerte({"elsterlink"});
    EXPECT_EQ(foundation::helpfilename.size(), 80);
    foundation::hdinit_zuruecksetzen();
}

} // namespace
