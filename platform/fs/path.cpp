/*
 * Turns Windows-style paths into local ones and finds existing files whatever the case of each
 * component. mapPath only rewrites text: backslashes become slashes, and a drive letter or a
 * "\\server\share" prefix is replaced by a folder from the [Laufwerke] section of laufwerke.ini,
 * or by the installation folder when no entry matches. walk then resolves a path on disk one
 * component at a time through matchEntry. findExisting, resolve, localPath and fileExists wrap
 * walk and differ only in what they return when a component is missing. Nothing is cached, so each
 * call reads the ini and lists the folders again.
 */
#include "platform/fs/path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace platform::fs {

namespace {

// An empty folder returns rest unchanged, so a relative path stays relative. Leading slashes of
// rest are dropped, so "a/" and "/b" give "a/b" rather than "a//b".
QString joinPath(const QString &folder, const QString &rest)
{
    if (folder.isEmpty())
        return rest;
    QString r = rest;
    while (r.startsWith(u'/'))
        r.remove(0, 1);
    if (folder.endsWith(u'/'))
        return folder + r;
    return folder + u'/' + r;
}

// The existing entry of `dir` named `name`, exact spelling first, else the
// first case-insensitive match in sorted order (so the choice is stable).
QString matchEntry(const QString &dir, const QString &name)
{
    if (name == u"." || name == u"..")
        return name;
    // An empty dir stands for the current folder, so relative walks look in ".".
    const QString base = dir.isEmpty() ? QStringLiteral(".") : dir;
    // Trying the spelling as given first means that when "Konf.dat" and "konf.dat" both exist, the
    // one asked for wins.
    if (QFileInfo::exists(joinPath(base, name)))
        return name;
    const QStringList entries = QDir(base).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    return {};
}

// Walks `path` component by component. Returns the resolved path and sets
// `complete` when every component exists.
QString walk(const QString &path, bool &complete)
{
    complete = true;
    if (path.isEmpty()) {
        complete = false;
        return path;
    }
    // The size check keeps "/" alone from counting as a trailing slash.
    const bool absolute = path.startsWith(u'/');
    const bool trailingSlash = path.size() > 1 && path.endsWith(u'/');
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    for (int i = 0; i < parts.size(); ++i) {
        const QString found = matchEntry(current, parts[i]);
        // At the first missing component the rest is kept as given. For example,
        // "/d/ZORVI/Neu.TXT" with only "/d/Zorvi" existing gives "/d/Zorvi/Neu.TXT" and complete =
        // false.
        if (found.isEmpty()) {
            complete = false;
            QString rest = parts.mid(i).join(u'/');
            QString result = current.isEmpty() ? rest : joinPath(current, rest);
            if (trailingSlash)
                result += u'/';
            return result;
        }
        // current is empty only for a relative path before its first component, so no leading
        // slash is added.
        current = current.isEmpty() ? found : joinPath(current, found);
    }
    if (trailingSlash && !current.endsWith(u'/'))
        current += u'/';
    return current;
}

// The value of `key` in section [Laufwerke] of "laufwerke.ini"; a small
// reader of its own, because the INI library saves through this one.
QString laufwerkEintrag(const QString &installationDir, const QString &key)
{
    // findExisting lets the file be found in any case, for example "LAUFWERKE.INI".
    const QString iniPath = findExisting(joinPath(installationDir, QStringLiteral("laufwerke.ini")));
    if (iniPath.isEmpty())
        return {};
    QFile f(iniPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    bool inSection = false;
    // Lines are split on LF only; trimmed() below removes a CR before it.
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const int end = line.indexOf(u']');
            // Every header line sets or clears the flag, so entries in later sections are ignored
            // until another [Laufwerke] header.
            inSection = end > 0 && line.mid(1, end - 1).trimmed().compare(u"Laufwerke", Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const int eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        QString k = line.left(eq).trimmed();
        // Keys are normalised so that "\\server\daten" compares equal to "//server/daten" and "F:"
        // to "F". The comparison ignores case, so "c" matches "C". The first matching line wins.
        k.replace(u'\\', u'/');
        if (k.endsWith(u':'))
            k.chop(1);
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

} // namespace

QString driveFolder(const QString &installationDir, QChar drive)
{
    const QString folder = laufwerkEintrag(installationDir, QString(drive));
    return folder.isEmpty() ? installationDir : folder;
}

QString mapPath(const QString &installationDir, const QString &windowsPath)
{
    // A path with a leading slash is local already and is returned untouched, even before
    // backslashes are replaced.
    if (windowsPath.startsWith(u'/'))
        return windowsPath;
    QString p = windowsPath;
    p.replace(u'\\', u'/');

    // Only an ASCII letter followed by ':' counts as a drive. "C:" alone maps to joinPath(folder,
    // ""), which is the folder followed by "/".
    if (p.size() >= 2 && p[1] == u':' && p[0].isLetter() && p[0].unicode() < 128)
        return joinPath(driveFolder(installationDir, p[0]), p.mid(2));

    if (p.startsWith(u"//")) {
        // \\server\share\rest: an entry for "\\server\share" or the installation folder.
        const QStringList parts = p.mid(2).split(u'/');
        // With fewer than two parts, or with no ini entry for the share, the whole server/share
        // path is placed under the installation folder.
        if (parts.size() >= 2) {
            const QString share = QStringLiteral("//") + parts[0] + u'/' + parts[1];
            const QString folder = laufwerkEintrag(installationDir, share);
            if (!folder.isEmpty())
                return joinPath(folder, parts.mid(2).join(u'/'));
        }
        return joinPath(installationDir, p.mid(2));
    }
    // "\ZORVI\a.dat" has become "/ZORVI/a.dat" by this point; joinPath drops the leading slash, so
    // it lands under the installation folder.
    return joinPath(installationDir, p);
}

QString findExisting(const QString &path)
{
    bool complete = false;
    const QString r = walk(path, complete);
    return complete ? r : QString();
}

QString resolve(const QString &path)
{
    bool complete = false;
    return walk(path, complete);
}

QString localPath(const QString &installationDir, const QString &windowsPath)
{
    return resolve(mapPath(installationDir, windowsPath));
}

bool fileExists(const QString &path)
{
    const QString found = findExisting(path);
    // isFile() rejects folders, so an existing folder gives false.
    return !found.isEmpty() && QFileInfo(found).isFile();
}

} // namespace platform::fs
