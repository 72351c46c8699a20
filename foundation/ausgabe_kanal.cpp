// Byte channels of the output engine: plain files and the print service.

#include "foundation/ausgabe_geraete.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

namespace foundation {

namespace {

// Only two cases are told apart: a missing directory gives 3, and any other open failure gives 5.
int oeffnenFehler(const QString &pfad)
{
    const QFileInfo info(pfad);
    if (!info.dir().exists())
        return 3;
    return 5;
}

class DateiKanal : public AusgabeKanal {
public:
    explicit DateiKanal(const QString &pfad) : datei_(pfad) {}

    int oeffnen(bool anhaengen) override
    {
        // A second oeffnen closes first, so the channel can be reopened in the other mode.
        if (datei_.isOpen())
            datei_.close();
        const auto modus = QIODevice::WriteOnly | (anhaengen ? QIODevice::Append : QIODevice::Truncate);
        return datei_.open(modus) ? 0 : oeffnenFehler(datei_.fileName());
    }
    int schreibe(const QByteArray &bytes) override
    {
        if (!datei_.isOpen())
            return 103; // file not open
        // A short write counts as a failed write (101), just like an outright error.
        return datei_.write(bytes) == bytes.size() ? 0 : 101;
    }
    int flush() override
    {
        if (!datei_.isOpen())
            return 103;
        return datei_.flush() ? 0 : 101;
    }
    int schliessen() override
    {
        if (!datei_.isOpen())
            return 0;
        const bool ok = datei_.flush();
        datei_.close();
        // Both the flush result and the device error decide. On a closed channel this returns 0,
        // so closing twice reports no error.
        return ok && datei_.error() == QFileDevice::NoError ? 0 : 101;
    }

private:
    QFile datei_;
};

class DruckDienstKanal : public AusgabeKanal {
public:
    // QTemporaryFile replaces the XXXXXX with unique characters. The spool file is created only in
    // oeffnen, not here.
    DruckDienstKanal(DruckDienst &dienst, QString warteschlange, const QString &spool)
        : dienst_(dienst), warteschlange_(std::move(warteschlange)),
          spool_(QDir(spool).filePath(QStringLiteral("DRUCK-XXXXXX.PRN")))
    {
    }

    // The append flag is ignored. A second oeffnen keeps the same spool file and the bytes already
    // in it.
    int oeffnen(bool) override
    {
        if (spool_.isOpen())
            return 0;
        return spool_.open() ? 0 : oeffnenFehler(spool_.fileTemplate());
    }
    int schreibe(const QByteArray &bytes) override
    {
        if (!spool_.isOpen())
            return 103;
        return spool_.write(bytes) == bytes.size() ? 0 : 101;
    }
    // Unlike the file channel, flushing a channel that is not open reports success.
    int flush() override { return spool_.isOpen() && !spool_.flush() ? 101 : 0; }
    int schliessen() override
    {
        if (!spool_.isOpen())
            return 0;
        const bool ok = spool_.flush();
        spool_.close();
        if (!ok || spool_.error() != QFileDevice::NoError)
            return 101;
        // After close the file keeps its name and stays on disk until the channel is destroyed, so
        // the print service gets a complete file. Its result becomes the close result.
        return dienst_.druckeRoh(warteschlange_, spool_.fileName());
    }

private:
    DruckDienst &dienst_;
    QString warteschlange_;
    QTemporaryFile spool_; // removed with the channel
};

} // namespace

std::unique_ptr<AusgabeKanal> dateiKanal(const QString &pfad) { return std::make_unique<DateiKanal>(pfad); }

std::unique_ptr<AusgabeKanal> druckDienstKanal(DruckDienst &dienst, const QString &warteschlange,
                                               const QString &spoolVerzeichnis)
{
    return std::make_unique<DruckDienstKanal>(dienst, warteschlange, spoolVerzeichnis);
}

// Any control character, blank or '/' in the queue name, or a leading '-', gives 160 before any
// process starts. For example, "-oraw" is refused.
int LpDruckDienst::druckeRoh(const QString &warteschlange, const QString &datei)
{
    // The queue name comes from the printer record: never let it pass as an option.
    for (const QChar c : warteschlange)
        if (c.unicode() < 0x21 || c == u'/')
            return 160;
    if (warteschlange.startsWith(u'-'))
        return 160;
    QStringList args;
    if (!warteschlange.isEmpty())
        args << QStringLiteral("-d") << warteschlange;
    // The absolute path keeps the argument independent of the working directory of `lp`.
    args << QStringLiteral("-o") << QStringLiteral("raw") << QFileInfo(datei).absoluteFilePath();
    QProcess p;
    p.start(programm, args);
    // The process gets 10 s to start and 60 s to finish; a timeout counts as device fault 160.
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000))
        return 160;
    // A crash or a nonzero exit code of the print command is reported as 160.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? 0 : 160;
}

} // namespace foundation
