// elster_testpeer_server: the test peer as a program, for trying elsterlink
// by hand against 127.0.0.1. It makes fresh test keys, writes the tax
// office's certificate where elsterlink reads it, prints its port and serves
// until it is stopped.
//
//   elster_testpeer_server [--port N] [--zertifikat DATEI]
//
// DATEI is the tax office certificate file of the installation
// (konf[1] + "elsterlink/finanz2.cer"); the port goes into the setting
// TestURL=http://127.0.0.1:PORT of "Elsterlink.ini".

#include "elster/testpeer/testpeer.h"
#include "elster/testpeer/testpki.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t ende = 0;
void beende(int) { ende = 1; }

// Base64 of the DER with a line break after every 64 characters.
QByteArray zertifikatsdatei(const QByteArray &der)
{
    const QByteArray b64 = der.toBase64();
    QByteArray text;
    for (qsizetype i = 0; i < b64.size(); i += 64)
        text += b64.mid(i, 64) + "\r\n";
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString ziel;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--zertifikat") && i + 1 < args.size())
            ziel = args[++i];
        else {
            std::fprintf(stderr, "Aufruf: elster_testpeer_server [--zertifikat DATEI]\n");
            return 2;
        }
    }
    const auto pki = elster::testpeer::TestPki::erzeugen();
    if (!ziel.isEmpty()) {
        QDir().mkpath(QFileInfo(ziel).absolutePath());
        QFile f(ziel);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(zertifikatsdatei(pki.finanzamt.certDer)) < 0) {
            std::fprintf(stderr, "Kann %s nicht schreiben\n", qPrintable(ziel));
            return 1;
        }
    }
    elster::testpeer::TestPeer peer;
    peer.setzeFinanzamtSchluessel(pki.finanzamt.keyPem);
    if (!peer.starte()) {
        std::fprintf(stderr, "Kann 127.0.0.1 nicht binden\n");
        return 1;
    }
    std::printf("%u\n", unsigned(peer.port()));
    std::fflush(stdout);
    std::signal(SIGINT, beende);
    std::signal(SIGTERM, beende);
    while (!ende)
        ::pause();
    peer.stoppe();
    return 0;
}
