/*
 * Reads and writes the program's settings file Elsterlink.ini in the working folder, and hands out
 * consecutive ticket numbers kept in the same file. lies_einstellungen fills the global
 * einstellungen from the install and signatur sections, using defaults where needed, and
 * schreibe_einstellungen writes them back. Each writer creates the folder, holds the lock file
 * next to the ini, reloads the file and then saves it. Entries not touched there stay as they are
 * in the file. The proxy password is stored scrambled and unscrambled on reading.
 */
#include "elster/core/einstellungen.h"
#include "elster/core/texthilfen.h"

#include "elster/core/status_sperre.h"
#include "foundation/hdinit.h"
#include "foundation/pfad.h"
#include "foundation/ui.h"
#include "platform/fs/path.h"
#include "platform/ini/inifile.h"
#include "platform/text/codepage.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace elster {

using platform::ini::IniFile;
using platform::text::CodePage;

namespace {

// Set by setze_arbeitsordner; empty means the installation's default folder.
QString g_arbeitsordner;
// Set by setze_konf1; empty means foundation::konf[1] is used for the default class path.
QString g_konf1;

const QString kInstall = QStringLiteral("install");
const QString kSignatur = QStringLiteral("signatur");
const QString kTicket = QStringLiteral("ND-TIKET");

// An entry of the server table holds at most this many characters.
constexpr int kServerLaenge = 20;

// Scrambled password: a buffer of random bytes, the length byte first
// (shifted), the characters (shifted) at every second byte from kStart.
constexpr int kPufferGroesse = 64;
constexpr int kStart = 5;
// The length byte holds 23 plus the count, e.g. 31 for an 8-character password.
constexpr int kLaengeVersatz = 23;
// Each character is stored 11 lower, wrapping within a byte, e.g. 'a' (97) as 86.
constexpr int kZeichenVersatz = 11;
// (64 - 5 + 1) / 2 = 30: the last character then sits at byte 5 + 2 * 29 = 63, the last byte of
// the buffer.
constexpr int kMaxZeichen = (kPufferGroesse - kStart + 1) / 2;

// Called before every write, since the ini and the lock file live in that folder; nothing is
// created while no folder is known.
void ordner_anlegen()
{
    const QString ordner = arbeitsordner();
    if (!ordner.isEmpty())
        QDir().mkpath(ordner);
}

IniFile lade_datei()
{
    // Loaded anew on each call, so a read sees what was last saved, also by another program.
    IniFile ini(einstellungsdatei());
    ini.load(); // a missing or unreadable file gives the defaults
    return ini;
}

// The lock file sits beside the ini, with the same name plus ".lck".
QString sperrdatei() { return einstellungsdatei() + QStringLiteral(".lck"); }

} // namespace

QString arbeitsordner()
{
    if (!g_arbeitsordner.isEmpty())
        return g_arbeitsordner;
    // konf[1] + "elsterlink\" of the installation
    const QString konf1 = foundation::konfPfad(1);
    // The default always ends in '/', or is empty when the installation has no such path.
    return konf1.isEmpty() ? QString() : platform::fs::resolve(konf1 + QStringLiteral("elsterlink")) + u'/';
}

void setze_arbeitsordner(const QString &ordner)
{
    // Appends '/' so that a file name can follow directly, e.g. "/data/el" becomes "/data/el/"; an
    // empty text restores the default.
    g_arbeitsordner = ordner;
    if (!g_arbeitsordner.isEmpty() && !g_arbeitsordner.endsWith(u'/'))
        g_arbeitsordner += u'/';
}

void setze_konf1(const QString &konf1) { g_konf1 = konf1; }

// Follows arbeitsordner, so setze_arbeitsordner only takes effect for reads and writes made after
// it.
QString einstellungsdatei() { return platform::fs::resolve(arbeitsordner() + QStringLiteral("Elsterlink.ini")); }

QString standard_pathJvmDll() { return QStringLiteral("c:\\programme\\java\\j2re1.4.2_05\\"); }

QString standard_pathELSTERLINKClasses()
{
    // A value from setze_konf1 is used as given; otherwise konf[1] is converted with dosText.
    const QString konf1 = g_konf1.isEmpty() ? foundation::dosText(foundation::konf[1]) : g_konf1;
    return konf1 + QStringLiteral("elsterlink\\jar\\");
}

bool lokale_testadresse(const QString &url, QString &host, int &port)
{
    static const QRegularExpression muster(QStringLiteral("^http://(127\\.0\\.0\\.1|localhost):([0-9]{1,5})/?$"));
    const auto m = muster.match(url);
    if (!m.hasMatch())
        return false;
    // The pattern allows up to five digits, so 0 and 70000 are refused here.
    const int p = m.captured(2).toInt();
    if (p < 1 || p > 65535)
        return false;
    host = m.captured(1);
    port = p;
    return true;
}

bool ist_lokale_testadresse(const QString &url)
{
    QString host;
    int port = 0;
    return lokale_testadresse(url, host, port);
}

void lies_einstellungen(bool mit_signatur)
{
    // Every value falls back to its default when the file or key is missing.
    ordner_anlegen();
    const IniFile ini = lade_datei();
    Einstellungen &e = einstellungen;

    // Paths longer than 250 characters are cut.
    e.pathJvmDll = ini.readString(kInstall, QStringLiteral("pathJvmDll"), standard_pathJvmDll()).left(250);
    e.pathELSTERLINKClasses =
        ini.readString(kInstall, QStringLiteral("pathELSTERLINKClasses"), standard_pathELSTERLINKClasses()).left(250);
    e.proxyactiv = ini.readBool(kInstall, QStringLiteral("proxyactiv"), false);
    e.proxyIP = ini.readString(kInstall, QStringLiteral("proxyIP"));
    e.proxyPort = ini.readInteger(kInstall, QStringLiteral("proxyPort"), 0);
    e.proxyauthent = ini.readBool(kInstall, QStringLiteral("proxyauthent"), false);
    e.proxyusername = ini.readString(kInstall, QStringLiteral("proxyusername"));
    e.proxypassword = ini.readString(kInstall, QStringLiteral("proxypassword"));
    e.KeyErzeugen = ini.readBool(kInstall, QStringLiteral("KeyErzeugen"), false);
    e.AutoVerbinden = ini.readBool(kInstall, QStringLiteral("AutoVerbinden"), false);
    e.BeiEndeWarnen = ini.readBool(kInstall, QStringLiteral("BeiEndeWarnen"), true);
    e.URL = ini.readInteger(kInstall, QStringLiteral("URL"), 0);
    e.TestURL = ini.readString(kInstall, QStringLiteral("TestURL")).trimmed();
    // A test address that is not local leaves TestURL empty.
    if (!ist_lokale_testadresse(e.TestURL))
        e.TestURL.clear();

    // Without mit_signatur, the signature login stays off whatever the file says, and SigSpeicher
    // is then off as well.
    e.SignaturAuth = mit_signatur ? ini.readBool(kSignatur, QStringLiteral("SignaturAuth"), false) : false;
    e.SigUser_id = ini.readString(kSignatur, QStringLiteral("SigUser_id"), QStringLiteral("1"));
    e.SigUser_Vorname = ini.readString(kSignatur, QStringLiteral("SigUser_Vorname"));
    e.SigUser_Name = ini.readString(kSignatur, QStringLiteral("SigUser_Name"));
    e.SigSpeicher = e.SignaturAuth ? ini.readBool(kSignatur, QStringLiteral("SigSpeicher"), false) : false;

    // URL selects one of four server table entries, 0 to 3, and anything else falls back to 0.
    // Only the selected entry is read, trimmed and cut to 20 characters; the others stay empty
    // after the reset.
    if (e.URL < 0 || e.URL > 3)
        e.URL = 0;
    e.server_tabelle = {};
    e.server_tabelle[size_t(e.URL)] =
        ini.readString(kInstall, QStringLiteral("Server%1").arg(e.URL)).trimmed().left(kServerLaenge);

    // Unscrambled only when not blank; a value that is not such a buffer gives an empty password.
    if (!trimmed_blanks(e.proxypassword).isEmpty())
        e.proxypassword = entschleiere_passwort(e.proxypassword);
}

bool schreibe_einstellungen()
{
    const Einstellungen &e = einstellungen;
    // A copy is scrambled, so the password in einstellungen stays plain.
    QString passwort = e.proxypassword;
    if (!trimmed_blanks(passwort).isEmpty())
        passwort = verschleiere_passwort(passwort);

    ordner_anlegen();
    // The lock is held until the function returns, across the reload and the save.
    DateiSperre sperre(sperrdatei());
    IniFile ini = lade_datei();
    ini.writeString(kInstall, QStringLiteral("pathJvmDll"), e.pathJvmDll.left(250));
    ini.writeString(kInstall, QStringLiteral("pathELSTERLINKClasses"), e.pathELSTERLINKClasses.left(250));
    ini.writeBool(kInstall, QStringLiteral("proxyactiv"), e.proxyactiv);
    ini.writeString(kInstall, QStringLiteral("proxyIP"), e.proxyIP);
    ini.writeInteger(kInstall, QStringLiteral("proxyPort"), e.proxyPort);
    ini.writeBool(kInstall, QStringLiteral("proxyauthent"), e.proxyauthent);
    ini.writeString(kInstall, QStringLiteral("proxyusername"), e.proxyusername);
    ini.writeString(kInstall, QStringLiteral("proxypassword"), passwort);
    ini.writeBool(kInstall, QStringLiteral("KeyErzeugen"), e.KeyErzeugen);
    ini.writeBool(kInstall, QStringLiteral("AutoVerbinden"), e.AutoVerbinden);
    ini.writeBool(kInstall, QStringLiteral("BeiEndeWarnen"), e.BeiEndeWarnen);
    ini.writeInteger(kInstall, QStringLiteral("URL"), e.URL);
    // The test address is only kept when it is one; an empty key stays out
    // of files that never had it.
    if (ist_lokale_testadresse(e.TestURL))
        ini.writeString(kInstall, QStringLiteral("TestURL"), e.TestURL);
    else if (ini.valueExists(kInstall, QStringLiteral("TestURL")))
        ini.writeString(kInstall, QStringLiteral("TestURL"), QString());

    ini.writeBool(kSignatur, QStringLiteral("SignaturAuth"), e.SignaturAuth);
    ini.writeString(kSignatur, QStringLiteral("SigUser_id"), e.SigUser_id);
    ini.writeString(kSignatur, QStringLiteral("SigUser_Vorname"), e.SigUser_Vorname);
    ini.writeString(kSignatur, QStringLiteral("SigUser_Name"), e.SigUser_Name);
    // SigSpeicher is stored as true only together with SignaturAuth.
    ini.writeBool(kSignatur, QStringLiteral("SigSpeicher"), e.SignaturAuth && e.SigSpeicher);
    // Only a failed save is reported to the user, and it returns false.
    if (const auto fehler = ini.save()) {
        foundation::ui().message(QStringLiteral("Elsterlink"),
                                 QStringLiteral("Die Einstellungen konnten nicht gespeichert werden: ") + ini.path() +
                                     QStringLiteral(" (Fehler %1).").arg(fehler.code),
                                 foundation::MessageKind::Error);
        return false;
    }
    return true;
}

QString verschleiere_passwort(const QString &passwort)
{
    // The password is trimmed with trimmed_blanks, encoded as Windows-1252 and cut to 30 bytes.
    const QByteArray zeichen =
        platform::text::encode(CodePage::Windows1252, trimmed_blanks(passwort)).left(kMaxZeichen);
    QByteArray puffer(kPufferGroesse, '\0');
    // Random filling makes the same password give a different text on each save. Bytes that hold
    // neither the length nor a character stay random.
    for (char &b : puffer)
        b = static_cast<char>(QRandomGenerator::system()->bounded(256));
    puffer[0] = static_cast<char>(zeichen.size() + kLaengeVersatz);
    // E.g. "ab" stores 25 at byte 0, 86 at byte 5 and 87 at byte 7; the 64 bytes become 88 Base64
    // characters.
    for (int i = 0; i < zeichen.size(); ++i)
        puffer[kStart + 2 * i] = static_cast<char>(static_cast<unsigned char>(zeichen[i]) - kZeichenVersatz);
    return QString::fromLatin1(puffer.toBase64());
}

QString entschleiere_passwort(const QString &gespeichert)
{
    const auto dekodiert = QByteArray::fromBase64Encoding(trimmed_blanks(gespeichert).toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
    // Anything that is not such a buffer gives no password.
    if (!dekodiert || dekodiert.decoded.size() != kPufferGroesse)
        return {};
    const QByteArray &puffer = dekodiert.decoded;
    // Reverses verschleiere_passwort: the length byte minus 23, then every second byte from byte
    // 5, each plus 11. A length of 0 or above 30 gives no password.
    const int laenge = static_cast<unsigned char>(puffer[0]) - kLaengeVersatz;
    if (laenge <= 0 || laenge > kMaxZeichen)
        return {};
    QByteArray zeichen;
    for (int i = 0; i < laenge; ++i)
        zeichen += static_cast<char>(static_cast<unsigned char>(puffer[kStart + 2 * i]) + kZeichenVersatz);
    return platform::text::decode(CodePage::Windows1252, zeichen);
}

Kleber lies_kleber()
{
    // Read without the lock; missing keys give empty texts.
    const IniFile ini = lade_datei();
    const QString s = QStringLiteral("KLEBER");
    return {ini.readString(s, QStringLiteral("ort")), ini.readString(s, QStringLiteral("sb")),
            ini.readString(s, QStringLiteral("telefon"))};
}

bool schreibe_kleber(const Kleber &kleber)
{
    ordner_anlegen();
    DateiSperre sperre(sperrdatei());
    IniFile ini = lade_datei();
    const QString s = QStringLiteral("KLEBER");
    ini.writeString(s, QStringLiteral("ort"), kleber.ort);
    ini.writeString(s, QStringLiteral("sb"), kleber.sb);
    ini.writeString(s, QStringLiteral("telefon"), kleber.telefon);
    // Only reports whether saving worked; no message is shown.
    return !ini.save().failed();
}

QString naechstes_ticket()
{
    ordner_anlegen();
    // Two programs fetching at the same moment must not get the same ticket.
    DateiSperre sperre(sperrdatei());
    IniFile ini = lade_datei();
    // With no stored ticket the default 1 is incremented, so the first ticket is "2"; a stored 41
    // gives "42", which is written back before returning.
    const int ticket = ini.readInteger(kTicket, QStringLiteral("ndt"), 1) + 1;
    ini.writeInteger(kTicket, QStringLiteral("ndt"), ticket);
    ini.save();
    return QString::number(ticket);
}

} // namespace elster
