/*
 * Tests the logo file reader and the logo painter. A logo file holds a header and then pictures
 * one after another, and a picture is picked by its 1-based number. Every kind of damage throws a
 * LogoFehler whose text names the file. Painting needs LogoOeffnen before LogoZeichnen and
 * LogoSchliessen after it.
 */
#include "foundation/ui/logo.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

using namespace foundation;

TEST(LogoDatei, PicturesAreReadByTheirKindAndLength)
{
    const QByteArray datei = baue_logodatei({2, "ABC"}, {7, "WXYZ"});
    // Four zero header bytes, then each picture as its kind in two bytes and its length in four,
    // low byte first, followed by exactly that many data bytes.
    EXPECT_EQ(datei.toHex(), QByteArray("00000000" "0200" "03000000" "414243" "0700" "04000000" "5758595a"));
    const LogoBild eins = lies_logobild(datei, 1);
    EXPECT_EQ(eins.art, 2);
    EXPECT_EQ(eins.daten, QByteArray("ABC"));
    const LogoBild zwei = lies_logobild(datei, 2);
    EXPECT_EQ(zwei.art, 7);
    EXPECT_EQ(zwei.daten, QByteArray("WXYZ"));
}

TEST(LogoDatei, DamagedFilesThrowAGermanText)
{
    // Picture 1 ends at byte 13: header 4, kind 2, length 4, data 3.
    const QByteArray gut = baue_logodatei({2, "ABC"}, {2, "WXYZ"});
    const struct {
        const char *name;
        QByteArray daten;
        int nr;
    } faelle[] = {
        {"leer", QByteArray(), 1},
        {"Kopf zu kurz", gut.left(8), 1},
        {"Bild 1 zu kurz", gut.left(12), 1},
        {"Bild 2 fehlt", gut.left(13), 2},
        {"Bild 2 zu kurz", gut.left(gut.size() - 1), 2},
        {"negative Länge", QByteArray::fromHex("00000000" "0200" "ffffffff"), 1},
    };
    for (const auto &f : faelle) {
        try {
            // The third argument is the file name that the error text quotes.
            lies_logobild(f.daten, f.nr, "zorvi64.zlg");
            ADD_FAILURE() << f.name;
        } catch (const LogoFehler &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString("Die Logodatei zorvi64.zlg ist beschädigt.")) << f.name;
        }
    }
    // Picture 1 is readable even when picture 2 is damaged.
    EXPECT_EQ(lies_logobild(gut.left(13), 1).daten, QByteArray("ABC"));
}

TEST(LogoDatei, MissingFileThrows)
{
    QTemporaryDir dir;
    EXPECT_THROW(lies_logodatei(dir.filePath("zorvi64.zlg"), 1), LogoFehler);
}

TEST(SuiteLogo, PaintsItsFixedSizeIntoTheImage)
{
    static int argc = 1;
    static char name[] = "QX";
    static char *argv[] = {name, nullptr};
    // The static pointer creates the application only once per test program and keeps it alive for
    // later tests.
    static QGuiApplication *app = new QGuiApplication(argc, argv); // text needs fonts
    Q_UNUSED(app);
    QImage bild(logoGroesse(), QImage::Format_RGB32);
    bild.fill(Qt::white);
    LogoOeffnen();
    LogoZeichnen(&bild);
    LogoSchliessen();
    EXPECT_EQ(logoGroesse(), QSize(529, 345));
    // Both corner pixels must be painted, so the logo covers the whole image from edge to edge.
    EXPECT_NE(bild.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_NE(bild.pixelColor(526, 342), QColor(Qt::white));
}
