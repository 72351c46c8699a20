#pragma once
// The program's own settings file "Elsterlink.ini" in its working folder:
// how the tax authority is reached (server, proxy, dial-up), the transport
// key, signing, the ticket counter of fetch requests.

#include <QString>

#include <array>

namespace elster {

// The working folder (local path, ending in "/"): konf[1] + "elsterlink\"
// of the installation, unless set (tests point it at a temporary folder).
QString arbeitsordner();
void setze_arbeitsordner(const QString &ordner);
// konf[1] as the installer wrote it ("C:\ZORVI\"): the base of the default
// of pathELSTERLINKClasses; unset, konf[1] of the installation is taken.
void setze_konf1(const QString &konf1);

// The settings file in the working folder, found without regard to case.
QString einstellungsdatei();

struct Einstellungen {
    // section install
    QString pathJvmDll;
    QString pathELSTERLINKClasses;
    bool proxyactiv = false;
    QString proxyIP;
    int proxyPort = 0;
    bool proxyauthent = false;
    QString proxyusername;
    // In memory the plain password, in the file the scrambled form. Never
    // shown or logged.
    QString proxypassword;
    bool KeyErzeugen = false;
    bool AutoVerbinden = false;
    bool BeiEndeWarnen = true;
    int URL = 0;
    // Test setting: when not empty, every transfer goes to this local
    // address instead of the tax authority's server. Only
    // "http://127.0.0.1:PORT" or "http://localhost:PORT" is taken.
    QString TestURL;

    // section signatur
    bool SignaturAuth = false;
    QString SigUser_id = QStringLiteral("1");
    QString SigUser_Vorname;
    QString SigUser_Name;
    bool SigSpeicher = false;
};

// The settings in memory, program-wide.
inline Einstellungen einstellungen;

// The reception servers of the tax authority, index 0..3. Only the entry of
// the chosen index is filled by lies_einstellungen.
inline std::array<QString, 4> server_tabelle;
// The host address of server `index` (0..3); empty outside.
QString server_adresse(int index);
// The default of pathJvmDll and pathELSTERLINKClasses.
QString standard_pathJvmDll();
QString standard_pathELSTERLINKClasses();

// True when the text is an accepted test address (http, local host, a port).
bool ist_lokale_testadresse(const QString &url);

void lies_einstellungen(bool mit_signatur);
// False (after a message) when the file could not be saved.
bool schreibe_einstellungen();

QString verschleiere_passwort(const QString &passwort);
QString entschleiere_passwort(const QString &gespeichert);

// The texts of the certificate label (section KLEBER), kept for the label
// dialog.
struct Kleber {
    QString ort;
    QString sb;
    QString telefon;
};
Kleber lies_kleber();
bool schreibe_kleber(const Kleber &kleber);

// The next ticket number of fetch requests, as decimal text.
QString naechstes_ticket();

} // namespace elster
