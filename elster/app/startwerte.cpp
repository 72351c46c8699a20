/*
 * Derives elsterlink's program-wide paths from konf[1] and reads the ISO-8859-1 switch from the
 * arguments.
 */
#include "elster/app/startwerte.h"

#include "foundation/allgemei_globals.h"
#include "foundation/hdinit.h"

namespace elster_app {

bool iso1_schalter(const QStringList &argumente)
{
    bool schalter = false;
    for (qsizetype i = 0; i < argumente.size(); ++i) {
        const QString &a = argumente.at(i);
        if (i > 0 && a == QLatin1String("--installation")) {
            ++i; // and its folder
            continue;
        }
        if (i > 0 && a.startsWith(QLatin1String("--installation=")))
            continue;
        // Every remaining argument overwrites the switch: for example, prog, iso1, x gives false,
        // while prog, ISO1 gives true.
        schalter = a.toLower().contains(QLatin1String("iso1"));
    }
    return schalter;
}

void setze_startwerte(const QStringList &argumente)
{
    const QByteArray konf1 = foundation::konf[1];
    arbeitsordner = konf1 + "elsterlink\\";
    // The help file name holds at most 80 characters.
    foundation::helpfilename = (konf1 + "elsterlink.hlp").left(80);
    // The whole path is lower-cased, folder included.
    signaturdatei = (konf1 + "elsterlink\\sig_zorvi_elster.pfx").toLower();
    iso_8859_1 = iso1_schalter(argumente);
    signatur_passwort.clear();
}

} // namespace elster_app
