#include "elster/core/xml_routinen.h"


#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace elster;

namespace {
XmlElement erstes(const XmlDokument &d, const QString &name)
{
    std::function<XmlElement(const XmlElement &)> suche = [&](const XmlElement &e) -> XmlElement {
        if (e.name() == name)
            return e;
        for (const XmlElement &k : e.elemente())
            if (XmlElement t = suche(k); t.gueltig())
                return t;
        return {};
    };
    return suche(d.wurzel());
}
} // namespace

TEST(XmlSchreiben, ValuesAreEscapedExactlyOnce)
{
    struct Fall {
        QString text;
        QString erwartet;
    };
    const Fall faelle[] = {
        {"Muster & Söhne", "<Name>Muster &amp; Söhne</Name>"},
        {"  a<b>c  ", "<Name>a&lt;b&gt;c</Name>"},
        {"\"O'Neil\"", "<Name>&quot;O&apos;Neil&quot;</Name>"},
        {"&amp;", "<Name>&amp;amp;</Name>"},
        {"", "<Name></Name>"},
    };
    for (const Fall &f : faelle) {
        QString xml;
        schreibe_tag(xml, " Name ", f.text);
        EXPECT_EQ(xml, f.erwartet);
        // What we write parses back to the value.
        XmlDokument d;
        ASSERT_TRUE(d.laden(xml.toUtf8()));
        EXPECT_EQ(lies_tagwert(d.wurzel()), f.text.trimmed());
    }
}

TEST(XmlSchreiben, ShortValuesAreCutAt255LongOnesAreNot)
{
    QString xml;
    schreibe_tag(xml, "T", QString(300, 'x'));
    EXPECT_EQ(xml, "<T>" + QString(255, 'x') + "</T>");
    xml.clear();
    schreibe_tag_lang(xml, "DatenTeil", QString(1000, 'M'));
    EXPECT_EQ(xml.size(), 1000 + 23);
}

TEST(XmlSchreiben, AttributeValueAndTextAreMasked)
{
    QString xml;
    schreibe_tag_mit_attribut(xml, "Feld", "code", "a\"b", "x & y");
    EXPECT_EQ(xml, "<Feld code=\"a&quot;b\">x &amp; y</Feld>");
    XmlDokument d;
    ASSERT_TRUE(d.laden(xml.toUtf8()));
    EXPECT_EQ(lies_attribut(d.wurzel(), "code"), "a\"b");
}

TEST(XmlSchreiben, MaskingNeverSplitsAnEntityAtTheLimit)
{
    // 250 letters and 5 ampersands: escaped 270 characters, must be shortened
    // by whole characters, not in the middle of "&amp;".
    const QString text = QString(250, 'a') + "&&&&&";
    const QString m = maskiere_xml_text(text);
    EXPECT_LE(m.size(), 255);
    EXPECT_TRUE(m.endsWith("&amp;")) << qPrintable(m.right(10));
    EXPECT_EQ(maskiere_xml_text("  ü  "), "ü");
    XmlDokument d;
    EXPECT_TRUE(d.laden(("<a>" + m + "</a>").toUtf8()));
}

TEST(XmlLesen, ValuesNeverFail)
{
    XmlDokument d;
    ASSERT_TRUE(d.laden("<r><leer/><text> 12,50 </text><kinder><k>1</k></kinder>"
                        "<cdata><![CDATA[a<b]]></cdata><lang>12345678901234</lang><att x=\"1\"/></r>"));
    EXPECT_EQ(lies_tagwert(erstes(d, "leer")), "");
    EXPECT_EQ(lies_tagwert(erstes(d, "text")), " 12,50 ");
    EXPECT_EQ(lies_tagwert(erstes(d, "kinder")), "");
    EXPECT_EQ(lies_tagwert(erstes(d, "cdata")), "a<b");
    EXPECT_EQ(lies_tagwert(XmlElement()), "");
    EXPECT_EQ(lies_tagwert_rechtsbuendig(erstes(d, "text")), "       12,50");
    EXPECT_EQ(lies_tagwert_rechtsbuendig(erstes(d, "lang")), "12345678901234");
    EXPECT_EQ(lies_attribut(erstes(d, "att"), "x"), "1");
    EXPECT_EQ(lies_attribut(erstes(d, "att"), "y"), "");
    EXPECT_EQ(lies_attribut(XmlElement(), "x"), "");
}

TEST(XmlLesen, SucheTagwertFollowsTheDocumentOrderRules)
{
    struct Fall {
        const char *xml;
        const char *erwartet;
    };
    const Fall faelle[] = {
        {"<r><a><w>tief</w></a></r>", "tief"},
        // A later direct match replaces a value found deeper inside an earlier child.
        {"<r><a><w>tief</w></a><w>direkt</w></r>", "direkt"},
        // The first direct match ends the loop of that element.
        {"<r><w>eins</w><w>zwei</w></r>", "eins"},
        // An empty value lets the search go on in the later children of the parents...
        {"<r><a><w/></a><b><w>spaet</w></b></r>", "spaet"},
        // ...but a direct empty match still ends its own element's loop.
        {"<r><w/><b><w>spaet</w></b></r>", ""},
        // Once known, deeper searches return at once.
        {"<r><a><w>erst</w></a><b><w>nicht</w></b></r>", "erst"},
        {"<r><x>1</x></r>", ""},
    };
    for (const Fall &f : faelle) {
        XmlDokument d;
        ASSERT_TRUE(d.laden(f.xml));
        QString r;
        suche_tagwert(d.wurzel(), "w", r);
        EXPECT_EQ(r, f.erwartet) << f.xml;
    }
}

TEST(XmlLaden, WrongRootNamesBothAndLeavesTheDocumentInactive)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("a.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><DatenTeil>\xe4</DatenTeil>");
    f.close();
    AufzeichnendesProtokoll protokoll;
    XmlDokument d;
    EXPECT_FALSE(lade_xml_datei(d, f.fileName(), "Elster", protokoll));
    EXPECT_FALSE(d.aktiv());
    EXPECT_EQ(protokoll.boxen,
              QStringList{"Das Dokument enthält nicht die erwartete Struktur.\n\"Elster\" erwartet, DatenTeil gefunden."});
    EXPECT_TRUE(protokoll.zeilen.isEmpty());
    EXPECT_TRUE(lade_xml_datei(d, f.fileName(), "DatenTeil", protokoll));
    EXPECT_EQ(lies_tagwert(d.wurzel()), "ä");
    // Missing file: a message, false.
    EXPECT_FALSE(lade_xml_datei(d, dir.filePath("fehlt.xml"), "Elster", protokoll));
    EXPECT_EQ(protokoll.boxen.size(), 2);
}

TEST(XmlDokumentTest, SetzeTagtextStoresTextLiterally)
{
    XmlDokument d;
    ASSERT_TRUE(d.laden("<r><a><b/></a></r>"));
    setze_tagtext(erstes(d, "a"), "x &amp; <y>", "a");
    EXPECT_EQ(lies_tagwert(erstes(d, "a")), "x &amp; <y>");
    EXPECT_TRUE(d.speichern().contains("<a>x &amp;amp; &lt;y&gt;</a>")) << d.speichern().constData();
}

TEST(TextUmwandlung, Conversions)
{
    EXPECT_EQ(datum_aus_jjjjmmtt("20120315"), "15.03.2012");
    EXPECT_EQ(datum_aus_jjjjmmtt(""), "  .  .    ");
    EXPECT_EQ(datum_aus_ttmm("1503", "2013"), "15.03.2013");
    EXPECT_EQ(entferne_nullen("10203"), "123");
    EXPECT_EQ(entferne_wagenruecklauf(" a\r\nb\r "), "a\nb");
    EXPECT_EQ(nur_ziffern("RUECKPR03.xml"), "03");
}
