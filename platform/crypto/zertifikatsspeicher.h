#pragma once
// The user's certificate store: a folder of PKCS#12 (.p12, .pfx) and PEM
// (.pem, .crt, .cer; DER is accepted for .cer) files. A PEM file may hold the
// private key beside its certificate, or a file of the same stem with the
// extension .key may hold it. Entries are kept in file-name order.

#include "platform/crypto/fehler.h"
#include "platform/crypto/zertifikat.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace platform::crypto {

struct SpeicherEintrag {
    Zertifikat zertifikat;
    PrivaterSchluessel schluessel; // empty when no key is available
    QString datei;

    bool hatPrivatenSchluessel() const { return schluessel.gueltig(); }
};

struct SpeicherFehler {
    QString datei;
    Fehler fehler;
};

class ZertifikatsSpeicher {
public:
    // Asked for the password of a protected file (file path); an empty
    // result skips the file. The store clears the returned buffer after use.
    using PasswortQuelle = std::function<QByteArray(const QString &datei)>;

    // $XDG_DATA_HOME/elsterlink/zertifikate, or ~/.local/share/elsterlink/zertifikate.
    static QString standardOrdner();

    explicit ZertifikatsSpeicher(QString ordner = standardOrdner());

    const QString &ordner() const { return ordner_; }

    // Reads the folder anew. Files that could not be read are listed in fehler().
    void laden(const PasswortQuelle &passwort = {});

    const QList<SpeicherEintrag> &eintraege() const { return eintraege_; }
    const QList<SpeicherFehler> &fehler() const { return fehler_; }

    // First entry whose subject common name equals the name exactly; with a
    // wanted digital-signature flag only entries that have a key usage
    // extension whose digital signature bit equals it.
    std::optional<SpeicherEintrag> sucheName(const QString &name,
                                             std::optional<bool> digitaleSignatur = std::nullopt) const;
    // SHA-1 or SHA-256 fingerprint in hex; case, blanks and colons are ignored.
    std::optional<SpeicherEintrag> sucheFingerabdruck(const QString &fingerabdruck) const;
    // Entries whose key usage contains all the given bits.
    QList<SpeicherEintrag> mitVerwendung(unsigned bits) const;

private:
    void ladeDatei(const QString &pfad, const PasswortQuelle &passwort);

    QString ordner_;
    QList<SpeicherEintrag> eintraege_;
    QList<SpeicherFehler> fehler_;
};

} // namespace platform::crypto
