/*
 * Provides the program's fatal file error path, file-name tests, program starting, free disk space
 * and the currency word of captions. A failing file operation leaves an error in platform/fs, or a
 * store records one with setze_isamfehler. iocheck and isamtest take that error out and pass it to
 * berichte, which shows the message built by dateifehler_meldung and ends the program through
 * beende_programm. The end hook and the stored ISAM error are shared state guarded by one mutex,
 * so tests can replace the end of the program and see the error reported instead of the process
 * exiting.
 */
#include "foundation/allgemei.h"

#include "foundation/hdinit.h"
#include "foundation/pfad.h"
#include "foundation/tpstring.h"
#include "foundation/ui.h"
#include "platform/fs/fileio.h"
#include "platform/fs/path.h"
#include "platform/sys/sys.h"
#include "platform/text/codepage.h"
#include "platform/text/shortstring.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>

#include <cstdlib>
#include <mutex>

namespace foundation {

namespace {

// Guards both g_ende and g_isamfehler; it is never held while a hook runs or a message is shown.
std::mutex g_mutex;
std::function<void(int)> g_ende;
platform::fs::FileError g_isamfehler;

// The texts are kept in the DOS code page (ö = 0x94, ü = 0x81).
struct Fehlertext {
    int code;
    const char *text;
};
constexpr Fehlertext kFehlertexte[] = {
    {2, "Datei wurde nicht gefunden"},
    {3, "Pfad wurde nicht gefunden"},
    {4, "Es sind zuviele Dateien ge\x94""ffnet"},
    {5, "Es wurde der Zugriff verweigert"},
    {6, "Handle nicht definiert"},
    {8, "Nicht genug Disketten/Festplatten-Speicherplatz"},
    {10, "Ung\x81""ltiger Funktionsparameter"},
    {11, "Falsches Befehlsformat"},
    {12, "Ung\x81""ltiger Dateimodus"},
    {13, "Datenfehler"},
    {15, "Ung\x81""ltige Laufwerksbezeichnung"},
    {16, "Verzeichnis nicht l\x94""schbar"},
    {17, "RENAME kann Dateien nicht kopieren"},
    {100, "Fehler beim Lesen der Datei"},
    {101, "Die Diskette/Festplatte ist voll"},
    {102, "Datei hat keine Referenz zum Namen"},
    {103, "Datei ist nicht ge\x94""ffnet"},
    {104, "Datei ist nicht bereit zum Lesen"},
    {105, "Datei ist nicht bereit zum Schreiben"},
    {150, "Diskette ist schreibgesch\x81""tzt"},
    {152, "Laufwerk ist nicht betriebsbereit"},
    {153, "Ung\x81""ltiger DOS-Funktionscode"},
    {154, "Pr\x81""fsummenfehler beim Lesen"},
    {155, "Ung\x81""ltiger Disk-Parameterblock"},
    {156, "Kopf-Positionierungsfehler"},
    {157, "Ung\x81""ltiges Sektorformat"},
    {158, "Diskettensektor nicht lokalisierbar"},
};

// Nothing happens for an error that did not fail. Otherwise it shows the error and ends the
// program, and returns true only when beende_programm came back, which happens when a replaced end
// hook did not leave, so callers can stop.
bool berichte(const platform::fs::FileError &e)
{
    if (!e.failed())
        return false;
    // The global name, set by whoever opened the file, wins over the path stored with the error.
    const QByteArray datei = name.isEmpty() ? pfadBytes(e.path) : name;
    zeige_dateifehler(e.code, datei);
    beende_programm(kDateifehlerExitCode);
    return true;
}

// Reduces a command's program part to a bare name and finds it, so "C:\TOOLS\Zip.EXE" becomes
// "Zip". It looks in the program folder, then the installation folder, then the system path. An
// empty name, "." and ".." are refused.
QString findeProgramm(const QString &angabe)
{
    QString base = QString(angabe).replace(u'\\', u'/');
    base = base.mid(base.lastIndexOf(u'/') + 1);
    if (base.endsWith(u".exe", Qt::CaseInsensitive))
        base.chop(4);
    if (base.isEmpty() || base == u"." || base == u"..")
        return {};
    for (const QString &dir : {platform::sys::programDir(), platform::sys::installationDir()}) {
        if (dir.isEmpty())
            continue;
        const QString found = platform::fs::findExisting(dir + u'/' + base);
        // A match that is a directory or not executable is passed over, so the next folder or the
        // system path is tried.
        if (!found.isEmpty() && QFileInfo(found).isFile() && QFileInfo(found).isExecutable())
            return found;
    }
    return QStandardPaths::findExecutable(base);
}

} // namespace

QByteArray dateifehler_text(int code)
{
    for (const Fehlertext &t : kFehlertexte)
        if (t.code == code)
            return QByteArray(t.text);
    return QByteArrayLiteral("Der Fehler ist nicht lokalisierbar");
}

QString dateifehler_meldung(int code, const QByteArray &datei)
{
    QByteArray s = "Fehler: " + QByteArray::number(code) + '\r' + dateifehler_text(code) + '\r' + "Bei "
                   + StUpcase(Trim(datei));
    s = platform::text::cutTo(s);
    QString text = platform::text::decode(platform::text::CodePage::Windows1252, asciitoansistr(s));
    text.replace(u'\r', u'\n');
    return text;
}

void zeige_dateifehler(int code, const QByteArray &datei)
{
    if (code == 0)
        return;
    ui().message(QStringLiteral("Datei-Fehler ..."), dateifehler_meldung(code, datei), MessageKind::Error);
    ui().pump();
}

bool iocheck()
{
    return berichte(platform::fs::takeLastError());
}

void beende_programm(int exitCode)
{
    // The hook is copied under the lock and called outside it, so a hook that calls
    // setze_programmende cannot deadlock on g_mutex.
    std::function<void(int)> hook;
    {
        std::lock_guard lock(g_mutex);
        hook = g_ende;
    }
    if (hook)
        hook(exitCode);
    else
        std::exit(exitCode);
}

void setze_programmende(std::function<void(int)> hook)
{
    std::lock_guard lock(g_mutex);
    g_ende = std::move(hook);
}

void setze_isamfehler(int code, const QByteArray &datei)
{
    std::lock_guard lock(g_mutex);
    g_isamfehler = {code, platform::text::decode(platform::text::CodePage::Windows1252, datei)};
}

bool isamtest()
{
    // Taking and clearing the error in one locked step reports each recorded failure only once.
    platform::fs::FileError e;
    {
        std::lock_guard lock(g_mutex);
        e = g_isamfehler;
        g_isamfehler = {};
    }
    return berichte(e);
}

bool exist(const QByteArray &s)
{
    return !s.isEmpty() && platform::fs::fileExists(lokalerPfad(s));
}

bool DateiDa(const QByteArray &s)
{
    return exist(s);
}

void FSplit(const QByteArray &path, QByteArray &dir, QByteArray &nam, QByteArray &ext)
{
    // "C:\DIR\NAME.TXT" gives dir "C:\DIR\", nam "NAME" and ext ".TXT". With no separator, cut
    // stays -1 and dir is empty. For "A.B.C" only ".C" is the extension.
    int cut = -1;
    for (int i = path.size() - 1; i >= 0; --i) {
        const char c = path[i];
        if (c == '\\' || c == ':' || c == '/') {
            cut = i;
            break;
        }
    }
    dir = path.left(cut + 1);
    const QByteArray rest = path.mid(cut + 1);
    const int dot = rest.lastIndexOf('.');
    if (dot < 0) {
        nam = rest;
        ext.clear();
    } else {
        nam = rest.left(dot);
        ext = rest.mid(dot);
    }
}

std::uint8_t GetWindowsVersion(QByteArray &csd)
{
    csd.clear();
    return 0;
}

int WinExecAndWait(const QByteArray &cmd, bool, int)
{
    QStringList teile = QProcess::splitCommand(platform::text::decode(platform::text::CodePage::Windows1252, cmd));
    if (teile.isEmpty())
        return -1;
    const QString programm = findeProgramm(teile.takeFirst());
    if (programm.isEmpty())
        return -1;
    QProcess p;
    p.setProgram(programm);
    p.setArguments(teile);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start();
    if (!p.waitForStarted())
        return -1;
    // Polls every 100 ms and pumps the UI between polls, so windows keep working while the child
    // runs.
    while (!p.waitForFinished(100))
        ui().pump();
    if (p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

double DiskFree32(std::uint8_t drive)
{
    const QString inst = platform::sys::installationDir();
    QString folder = inst;
    // Drive 3 maps to letter C; numbers above 26 are rejected with -1.
    if (drive >= 1 && drive <= 26)
        folder = platform::fs::driveFolder(inst, QChar(u'A' + drive - 1));
    else if (drive != 0)
        return -1;
    const QStorageInfo info(folder);
    if (!info.isValid())
        return -1;
    return static_cast<double>(info.bytesAvailable());
}

QString weh3_anpassung(const QString &caption, const QString &waehrung)
{
    // Compiled once; the word boundaries leave "DMark" or "ADM" untouched.
    static const QRegularExpression dm(QStringLiteral("\\bDM\\b"));
    QString s = caption;
    return s.replace(dm, waehrung);
}

QString weh3_anpassung(const QString &caption)
{
    return weh3_anpassung(caption, dosText(TrimTrail(weh3)));
}

} // namespace foundation
