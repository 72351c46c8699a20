#pragma once
// The signature of a transfer: the signature file (PKCS#12, or PEM with key
// and certificate), its password dialog, the signer named in `SigUser`, and
// the enveloped XML signature over the envelope's data part.
//
// The password is held only from the dialog to the end of the next signature
// (or `loesche`); the file's bytes only for one check or one signature.

#include "elster/core/verbindung_protokoll.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace elster {

// `TfPWSig`, "Passwort für digitale Signatur": the form implements it.
class SignaturPasswortDialog {
public:
    virtual ~SignaturPasswortDialog() = default;
    // Shows the dialog with an empty field (at most 30 characters, shown as
    // "#"); true on "&OK" with the entered text in `passwort`.
    virtual bool frage(QString &passwort) = 0;
};

// Key and certificate from the user's certificate store ("SigSpeicher").
struct SignaturSchluessel {
    QByteArray schluesselPem;
    QByteArray zertifikatPem;
};

struct SignaturNutzer {
    QString id;
    QString vorname;
    QString name;
};

class Signatur {
public:
    // `konf1`: the system folder (konf[1]) with a trailing slash.
    Signatur(const QString &konf1, TransferProtokoll &protokoll);

    QString signaturdatei;     // konf1 + "elsterlink/sig_zorvi_elster.pfx"
    QString einstellungsdatei; // konf1 + "elsterlink/elsterlink.ini"
    bool SigSpeicher = false;  // key from the certificate store instead of the file
    bool iso1 = false;         // the "iso1" switch of the command line
    QString elsterNamespace = QStringLiteral("http://www.elster.de/2002/XMLSchema");
    // The chosen certificate of the store with the signing usage, or none.
    std::function<std::optional<SignaturSchluessel>()> zertifikatAusSpeicher;
    // `verschluessele_tag`: encrypts a text for the tag name, gives Base64.
    std::function<bool(const QByteArray &klartext, const QString &tagname, QByteArray &base64)> verschluessele_tag;

    bool pruefe_signaturdatei(SignaturPasswortDialog &dialog);
    bool frage_signaturpasswort(SignaturPasswortDialog &dialog);
    bool lies_signaturdatei();
    bool lade_signaturdatei();
    bool lies_signaturnutzer();
    // Signs `xml_text` in place: SigUser before the anchor, the signature in
    // it, its content encrypted, then the default namespace on the root.
    bool signiere_xml(QByteArray &xml_text);
    bool verschluessele_siguser(QByteArray &stream);

    // Empties the file bytes and the password (`LoescheSchluessel`).
    void loesche();

    const SignaturNutzer &nutzer() const { return nutzer_; }
    bool hatPasswort() const { return !passwort_.isEmpty(); }

private:
    bool signiere(QByteArray &xml_text);
    SignaturNutzer leseNutzer() const;

    QString konf1_;
    TransferProtokoll &protokoll_;
    QByteArray datei_;
    QString passwort_;
    SignaturNutzer nutzer_;
};

} // namespace elster
