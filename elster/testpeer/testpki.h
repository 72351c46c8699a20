#pragma once
// Keys and certificates made fresh for each test run: the tax office's key
// pair and the signer's key pair with a PKCS#12 file. Nothing is kept on disk
// unless a test writes it.

#include <QByteArray>

namespace elster::testpeer {

struct TestSchluessel {
    QByteArray keyPem;    // private key, unencrypted PKCS#8 PEM
    QByteArray certPem;   // self-signed X.509 certificate
    QByteArray certDer;
};

struct TestPki {
    TestSchluessel finanzamt;   // the tax office (encryption recipient)
    TestSchluessel signierer;   // the person who signs transfers
    QByteArray signiererPkcs12; // key and certificate of the signer
    QByteArray pkcs12Passwort;

    // Generates everything (RSA 2048). Throws std::runtime_error on failure.
    static TestPki erzeugen(const QByteArray &pkcs12Passwort = "geheim123");
};

// One key pair with a self-signed certificate for the common name.
TestSchluessel erzeugeSchluessel(const char *commonName);
// PKCS#12 of the key and certificate, protected by the password.
QByteArray erzeugePkcs12(const TestSchluessel &s, const QByteArray &passwort);

} // namespace elster::testpeer
