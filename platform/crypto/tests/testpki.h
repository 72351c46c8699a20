#pragma once
// Test keys and certificates made at run time with the openssl command line,
// so the tests check our code against an independent implementation.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testpki {

struct Ergebnis {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline Ergebnis run(const QString &programm, const QStringList &args, const QByteArray &stdinDaten = {})
{
    QProcess p;
    p.start(programm, args);
    Ergebnis e;
    if (!p.waitForStarted(10000))
        return e;
    if (!stdinDaten.isEmpty())
        p.write(stdinDaten);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    e.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    e.out = p.readAllStandardOutput();
    e.err = p.readAllStandardError();
    return e;
}

inline Ergebnis openssl(const QStringList &args, const QByteArray &stdinDaten = {})
{
    return run(QStringLiteral("openssl"), args, stdinDaten);
}

struct TestZertifikat {
    QString zertPem;
    QString schluesselPem;
};

// RSA 2048 certificate with the subject's common name and an optional key
// usage extension ("digitalSignature", "keyEncipherment", ...; empty: none).
inline TestZertifikat erzeuge(const QString &ordner, const QString &stamm, const QString &cn,
                              const QString &keyUsage = {}, const QString &serial = {})
{
    TestZertifikat t{ordner + "/" + stamm + ".pem", ordner + "/" + stamm + ".key"};
    QStringList args{"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", t.schluesselPem,
                     "-out", t.zertPem, "-days", "30", "-subj", "/O=Testfirma/CN=" + cn};
    if (!keyUsage.isEmpty())
        args << "-addext" << "keyUsage=critical," + keyUsage;
    if (!serial.isEmpty())
        args << "-set_serial" << serial;
    const Ergebnis e = openssl(args);
    if (e.exitCode != 0)
        return {};
    return t;
}

inline QByteArray lies(const QString &pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool schreibe(const QString &pfad, const QByteArray &daten)
{
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(daten) == daten.size();
}

} // namespace testpki
