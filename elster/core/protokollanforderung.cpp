/*
 * Builds the protocol request of a filing job and keeps a table from data ticket to employee.
 * erzeuge_protokollanforderung walks the sent file for header values and the answer file for the
 * transfer ticket. It stores the values in the global protokollanforderung and writes them as a
 * Latin-1 data part. The ticket table is open only between oeffne_tickettabelle and
 * schliesse_tickettabelle. lade_gesendete_lstb fills it from a sent payroll file, and
 * mitarbeiter_zu_ticket reads it.
 */
#include "elster/core/protokollanforderung.h"

#include "elster/core/protokoll.h"
#include "elster/core/xml_routinen.h"
#include "foundation/ui.h"
#include "platform/fs/fileio.h"
#include "platform/fs/path.h"

#include <QFileInfo>
#include <QStringConverter>
#include <optional>

namespace elster {

namespace {

// Empty optional means the table is closed; an engaged but empty list means open with no entries
// yet.
std::optional<QList<TicketEintrag>> tabelle;

// Returned while the table is closed, so tickettabelle() can always hand out a reference.
const QList<TicketEintrag> leer;

using Besucher = void (*)(const XmlElement &, const XmlElement &, ProtokollanforderungWerte &);

// Visits in pre-order, the element before its children; the root's parent is a default XmlElement.
void durchlaufe(const XmlElement &element, const XmlElement &eltern, ProtokollanforderungWerte &w, Besucher b)
{
    b(element, eltern, w);
    for (const XmlElement &kind : element.elemente())
        durchlaufe(kind, element, w, b);
}

void sammle_sendewerte(const XmlElement &e, const XmlElement &, ProtokollanforderungWerte &w)
{
    const QString n = e.name();
    if (n == QLatin1String("Empfaenger")) {
        // For each name, a later element in the file overwrites an earlier one; the id keeps 1
        // character and the value 2.
        w.empfaenger_id = lies_attribut(e, QStringLiteral("id")).left(1);
        w.empfaenger = lies_tagwert(e).left(2);
    } else if (n == QLatin1String("NutzdatenTicket")) {
        w.nutzdatenticket = lies_tagwert(e).left(20);
    } else if (n == QLatin1String("ProduktName")) {
        w.produktname = lies_tagwert(e).left(50);
    } else if (n == QLatin1String("ProduktVersion")) {
        w.produktversion = lies_tagwert(e).left(50);
    } else if (n == QLatin1String("DatenLieferant")) {
        w.datenlieferant = lies_tagwert(e);
    }
}

void sammle_transferticket(const XmlElement &e, const XmlElement &, ProtokollanforderungWerte &w)
{
    if (e.name() == QLatin1String("TransferTicket"))
        w.transferticket = lies_tagwert(e).left(19);
}

void fuelle_tabelle(const XmlElement &e, const XmlElement &eltern)
{
    const QString n = e.name().toLower();
    // The parent test guards the root, whose parent is the default element.
    const bool unter_familienname = eltern.gueltig() && eltern.name().toLower() == QLatin1String("familienname");
    // Names are compared without regard to case. Each data ticket starts a new entry, and the
    // name, first name and number found after it fill that entry. Elements before the first ticket
    // are ignored.
    if (n == QLatin1String("nutzdatenticket")) {
        TicketEintrag t;
        t.nutzdatenticket = lies_tagwert(e).left(40);
        tabelle->append(t);
    } else if (!tabelle->isEmpty()) {
        TicketEintrag &t = tabelle->last();
        if (n == QLatin1String("name") && unter_familienname)
            t.name = lies_tagwert(e).left(20);
        else if (n == QLatin1String("vorname") && unter_familienname)
            t.vorname = lies_tagwert(e).left(20);
        else if (n == QLatin1String("ordnungsmerkmal"))
            t.nummer = lies_tagwert(e).left(4);
    }
    for (const XmlElement &kind : e.elemente())
        fuelle_tabelle(kind, e);
}

QString tag_auf(const QString &name) { return QLatin1Char('<') + name + QLatin1Char('>'); }
QString tag_zu(const QString &name) { return QStringLiteral("</") + name + QLatin1Char('>'); }

} // namespace

QByteArray protokollanforderung_datenteil(const ProtokollanforderungWerte &w)
{
    const QString crlf = QStringLiteral("\r\n");
    QString x;
    // The declared ISO-8859-1 matches the Latin-1 encoder used at the end.
    x += QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") + crlf;
    x += tag_auf(QStringLiteral("DatenTeil")) + crlf;
    x += tag_auf(QStringLiteral("Nutzdatenblock")) + crlf;
    x += QStringLiteral("<NutzdatenHeader version=\"10\">");
    schreibe_tag(x, QStringLiteral("NutzdatenTicket"), w.nutzdatenticket);
    schreibe_tag_mit_attribut(x, QStringLiteral("Empfaenger"), QStringLiteral("id"), w.empfaenger_id, w.empfaenger);
    x += tag_auf(QStringLiteral("Hersteller"));
    schreibe_tag(x, QStringLiteral("ProduktName"), w.produktname);
    schreibe_tag(x, QStringLiteral("ProduktVersion"), w.produktversion);
    x += tag_zu(QStringLiteral("Hersteller"));
    schreibe_tag(x, QStringLiteral("DatenLieferant"), w.datenlieferant);
    x += tag_zu(QStringLiteral("NutzdatenHeader"));
    x += tag_auf(QStringLiteral("Nutzdaten"));
    x += QStringLiteral("<ProtokollAnforderung version=\"2\" protokollVersion=\"3\">");
    schreibe_tag(x, QStringLiteral("TransferTicket"), w.transferticket);
    schreibe_tag_lang(x, QStringLiteral("PublicKey"), w.publickey);
    x += tag_zu(QStringLiteral("ProtokollAnforderung"));
    x += tag_zu(QStringLiteral("Nutzdaten"));
    x += tag_zu(QStringLiteral("Nutzdatenblock")) + crlf;
    x += tag_zu(QStringLiteral("DatenTeil")) + crlf;
    // Latin-1 bytes, to match the encoding declared in the first line.
    auto codierer = QStringEncoder(QStringConverter::Latin1);
    return codierer.encode(x);
}

bool erzeuge_protokollanforderung(const QString &pfad, const QString &sendedatei, const QString &antwortdatei,
                                  const QString &publickey)
{
    ProtokollanforderungWerte w;
    {
        XmlDokument dok;
        // The sent file is read first; if either file fails to load, nothing is written and the
        // global values keep their old state.
        if (!lade_xml_datei(dok, platform::fs::resolve(sendedatei), QStringLiteral("Elster"), laufprotokoll()))
            return false;
        durchlaufe(dok.wurzel(), XmlElement(), w, sammle_sendewerte);
    }
    {
        // lade_xml_datei shows the structure message for a wrong root.
        XmlDokument dok;
        if (!lade_xml_datei(dok, platform::fs::resolve(antwortdatei), QStringLiteral("Elster"), laufprotokoll()))
            return false;
        // Each document sits in its own block, so it is freed before the next one is loaded.
        durchlaufe(dok.wurzel(), XmlElement(), w, sammle_transferticket);
    }
    w.publickey = publickey;
    // Stored before saving, so the global values are set even when writing the file then fails.
    protokollanforderung = w;
    if (platform::fs::saveWhole(platform::fs::resolve(pfad), protokollanforderung_datenteil(w)).failed())
        return false;
    return true;
}

void oeffne_tickettabelle() { tabelle.emplace(); }

void schliesse_tickettabelle() { tabelle.reset(); }

bool tickettabelle_offen() { return tabelle.has_value(); }

const QList<TicketEintrag> &tickettabelle() { return tabelle ? *tabelle : leer; }

bool lade_gesendete_lstb(const QString &datei)
{
    if (!tabelle)
        return false;
    const QFileInfo info(datei);
    QString ziffern;
    // Takes the digits of the file name in order: "lstb0042.xml" gives "0042", which gives
    // "sendlb0042.xml" in the same folder.
    for (const QChar c : info.fileName())
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ziffern += c;
    const QString pfad =
        platform::fs::findExisting(info.path() + QStringLiteral("/sendlb") + ziffern + QStringLiteral(".xml"));
    if (pfad.isEmpty())
        return false;
    XmlDokument dok;
    if (!dok.ladenDatei(pfad) || dok.wurzel().lokalerName() != QLatin1String("Elster"))
        return false;
    // Appends to the table without clearing it, so several loaded files add up in one table.
    fuelle_tabelle(dok.wurzel(), XmlElement());
    return true;
}

QString mitarbeiter_zu_ticket(const QString &ticket)
{
    if (!tabelle)
        return {};
    for (const TicketEintrag &t : *tabelle) {
        if (t.nutzdatenticket != ticket)
            continue;
        // The number is cut or padded to 4 characters: number "7" gives "7   - " followed by the
        // name and first name. The first matching ticket wins.
        QString nummer = t.nummer.left(4);
        nummer = nummer.leftJustified(4, QLatin1Char(' '));
        return nummer + QStringLiteral(" - ") + kurz_trim(t.name + QStringLiteral(", ") + t.vorname);
    }
    return {};
}

} // namespace elster
