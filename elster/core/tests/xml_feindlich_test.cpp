// Hostile XML: nothing is expanded, fetched or recursed into without bound.
#include "elster/core/xml_dokument.h"
#include "elster/core/xml_routinen.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace elster;

TEST(XmlFeindlich, DocumentsDeclaringEntitiesAreRefused)
{
    QByteArray lachen = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    for (int i = 1; i <= 9; ++i)
        lachen += QStringLiteral("<!ENTITY lol%1 \"%2\">")
                      .arg(i)
                      .arg(QStringLiteral("&lol%1;").arg(i == 1 ? QString() : QString::number(i - 1)).repeated(10))
                      .toUtf8();
    lachen += "]><Elster>&lol9;</Elster>";

    const QByteArray faelle[] = {
        lachen,
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]><r>&xxe;</r>",
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY xxe SYSTEM \"http://127.0.0.1:1/x\">]><r>&xxe;</r>",
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY % p SYSTEM \"file:///etc/passwd\"> %p;]><r/>",
        "<!DOCTYPE r [<!ENTITY e \"x\">]><r a=\"&e;\"/>",
        "<!DOCTYPE r [<!NOTATION n SYSTEM \"x\"><!ENTITY u SYSTEM \"x\" NDATA n>]><r/>",
    };
    for (const QByteArray &x : faelle) {
        QElapsedTimer t;
        t.start();
        XmlDokument d;
        EXPECT_FALSE(d.laden(x)) << x.constData();
        EXPECT_FALSE(d.aktiv());
        EXPECT_FALSE(d.fehler().isEmpty());
        EXPECT_LT(t.elapsed(), 2000);
    }
}

TEST(XmlFeindlich, ExternalDtdIsNotLoadedAndUndeclaredEntitiesStayUnresolved)
{
    XmlDokument d;
    // The system identifier is never fetched; the document itself is fine.
    ASSERT_TRUE(d.laden("<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r>ok</r>"));
    EXPECT_EQ(lies_tagwert(d.wurzel()), "ok");
    EXPECT_FALSE(d.laden("<r>&undeclared;</r>"));
}

TEST(XmlFeindlich, NestingDepthIsBounded)
{
    auto verschachtelt = [](int n) {
        return QByteArray("<a>").repeated(n) + QByteArray("x") + QByteArray("</a>").repeated(n);
    };
    XmlDokument d;
    EXPECT_TRUE(d.laden(verschachtelt(kXmlMaxTiefe)));
    EXPECT_FALSE(d.laden(verschachtelt(kXmlMaxTiefe + 1)));
    EXPECT_TRUE(d.fehler().contains("verschachtelt"));
    EXPECT_FALSE(d.laden(verschachtelt(100000)));
    // Unclosed deep nesting is refused as well.
    EXPECT_FALSE(d.laden(QByteArray("<a>").repeated(50000)));
}

TEST(XmlFeindlich, GarbageIsRefusedWithAMessage)
{
    const QByteArray faelle[] = {"", "kein xml", "<a>", "<a></b>", QByteArray("\0\0\0\0", 4), "<?xml version=\"1.0\"?>"};
    for (const QByteArray &x : faelle) {
        XmlDokument d;
        EXPECT_FALSE(d.laden(x));
        EXPECT_FALSE(d.fehler().isEmpty());
    }
}
