/*
 * Keeps an INI file as its list of lines, so that saving writes comments, blank lines and unknown
 * lines back as they were. load finds the file case-insensitively, and parse marks each line as a
 * section header, an entry or neither. Reads scan lines_ for the first section and key that match
 * without regard to case. Writes change Line records and their text and set modified_; only save
 * puts the lines on disk, through saveWhole. Text is decoded and encoded with the code page given
 * to the constructor.
 */
#include "platform/ini/inifile.h"

#include "platform/fs/path.h"

namespace platform::ini {

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString unquote(const QString &v)
{
    // Strips one pair of matching quotes: "\"a b\"" gives a b, while 'a" and a lone quote stay as
    // they are.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

} // namespace

IniFile::IniFile(QString path, text::CodePage codePage)
    : path_(std::move(path)), codePage_(codePage)
{
}

fs::FileError IniFile::load()
{
    // Cleared before the lookup, so a missing file loads as an empty file and returns no error.
    lines_.clear();
    modified_ = false;
    const QString found = fs::findExisting(path_);
    if (found.isEmpty())
        return {};
    // path_ takes the spelling found on disk, so a later save replaces that same file.
    path_ = found;
    QByteArray bytes;
    if (fs::FileError e = fs::readWhole(path_, bytes))
        return e;
    parse(bytes);
    return {};
}

fs::FileError IniFile::save() const
{
    // resolve keeps the existing spelling of the folders; a file that does not exist yet keeps the
    // name that was given.
    return fs::saveWhole(fs::resolve(path_), toBytes());
}

void IniFile::parse(const QByteArray &bytes)
{
    lines_.clear();
    // An empty file or any CRLF in it means CRLF line ends; "a=1\nb=2\n" is written back with LF
    // only.
    crlf_ = bytes.isEmpty() || bytes.contains("\r\n");
    QList<QByteArray> raw = bytes.split('\n');
    // Drops the empty piece after the final newline, so saving does not add a blank line.
    if (!raw.isEmpty() && raw.back().isEmpty())
        raw.removeLast();
    for (QByteArray r : raw) {
        if (r.endsWith('\r'))
            r.chop(1);
        Line line;
        line.text = text::decode(codePage_, r);
        const QString t = line.text.trimmed();
        if (t.startsWith(u'[')) {
            int end = t.indexOf(u']');
            // A header without ']' takes the rest of the line as its name: "[Foo" gives Foo.
            if (end < 0)
                end = t.size();
            line.kind = Line::Section;
            line.name = t.mid(1, end - 1).trimmed();
        } else if (!t.startsWith(u';') && t.contains(u'=')) {
            // Reached only for lines that do not start with ';' and contain '='. The name ends at
            // the first '=', so "a=b=c" gives name a and value b=c.
            const int eq = t.indexOf(u'=');
            line.kind = Line::Entry;
            line.name = t.left(eq).trimmed();
            line.value = unquote(t.mid(eq + 1).trimmed());
        }
        // Lines of neither kind keep their default kind and text, so they are written back
        // unchanged.
        lines_.push_back(line);
    }
}

QByteArray IniFile::toBytes() const
{
    // Every line, including the last, gets a line end.
    const QByteArray eol = crlf_ ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    QByteArray out;
    for (const Line &l : lines_) {
        out += text::encode(codePage_, l.text);
        out += eol;
    }
    return out;
}

// Only the first occurrence of a section is found, so entries in a later repeat of the same
// section are never read.
int IniFile::findSection(const QString &section) const
{
    for (int i = 0; i < int(lines_.size()); ++i)
        if (lines_[i].kind == Line::Section && sameName(lines_[i].name, section))
            return i;
    return -1;
}

// The index of the next header, or lines_.size() when the section runs to the end.
int IniFile::sectionEnd(int header) const
{
    int i = header + 1;
    while (i < int(lines_.size()) && lines_[i].kind != Line::Section)
        ++i;
    return i;
}

int IniFile::findKey(int header, const QString &key) const
{
    // findSection returns -1 for a missing section; that passes through here as "no key".
    if (header < 0)
        return -1;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (lines_[i].kind == Line::Entry && sameName(lines_[i].name, key))
            return i;
    return -1;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const int i = findKey(findSection(section), key);
    return i < 0 ? def : lines_[i].value;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    const QString v = readString(section, key).trimmed();
    if (v.isEmpty())
        return def;
    bool ok = false;
    int n = 0;
    // "$1F" and "0x1F" both read as 31. A value that does not parse completely, such as "12abc",
    // gives def.
    if (v.startsWith(u'$'))
        n = v.mid(1).toInt(&ok, 16);
    else if (v.startsWith(u"0x", Qt::CaseInsensitive))
        n = v.mid(2).toInt(&ok, 16);
    else
        n = v.toInt(&ok, 10);
    return ok ? n : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    // Any non-zero number is true; text such as "yes" does not parse, so def is returned.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Line entry;
    entry.kind = Line::Entry;
    entry.name = key;
    entry.value = value;
    modified_ = true;

    // A missing section is added at the end of the file, together with its first entry.
    int header = findSection(section);
    if (header < 0) {
        Line head;
        head.kind = Line::Section;
        head.name = section;
        head.text = u'[' + section + u']';
        lines_.push_back(head);
        entry.text = key + u'=' + value;
        lines_.push_back(entry);
        return;
    }
    const int i = findKey(header, key);
    if (i >= 0) {
        // The whole line is rebuilt as name=value, so quotes or other text after the old value are
        // lost.
        entry.name = lines_[i].name; // keep the spelling of the file
        entry.text = entry.name + u'=' + value;
        lines_[i] = entry;
        return;
    }
    // After the section's last entry, so trailing blank lines and comments
    // stay between the sections.
    int insertAt = header + 1;
    const int end = sectionEnd(header);
    // For "[A]", "x=1", "", "; c", "[B]" this gives insertAt 2, directly after x=1. A section
    // without entries gets the new entry right after its header.
    for (int j = header + 1; j < end; ++j)
        if (lines_[j].kind == Line::Entry)
            insertAt = j + 1;
    entry.text = key + u'=' + value;
    lines_.insert(lines_.begin() + insertAt, entry);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(section) >= 0;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return findKey(findSection(section), key) >= 0;
}

void IniFile::eraseSection(const QString &section)
{
    // Every occurrence of the section goes.
    for (int header = findSection(section); header >= 0; header = findSection(section)) {
        // Removes the header and every line up to the next header, comments included. The loop
        // searches again each time, because erasing shifts the indices, and stops once no copy of
        // the section is left.
        lines_.erase(lines_.begin() + header, lines_.begin() + sectionEnd(header));
        modified_ = true;
    }
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    // Only the first matching key in the first occurrence of the section is removed.
    const int i = findKey(findSection(section), key);
    if (i >= 0) {
        lines_.erase(lines_.begin() + i);
        modified_ = true;
    }
}

QStringList IniFile::sectionNames() const
{
    QStringList names;
    for (const Line &l : lines_)
        if (l.kind == Line::Section && !names.contains(l.name, Qt::CaseInsensitive))
            names << l.name;
    return names;
}

QStringList IniFile::sectionKeys(const QString &section) const
{
    QStringList keys;
    const int header = findSection(section);
    if (header < 0)
        return keys;
    // Keys come only from the first occurrence of the section, matching what the read methods see.
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (lines_[i].kind == Line::Entry && !keys.contains(lines_[i].name, Qt::CaseInsensitive))
            keys << lines_[i].name;
    return keys;
}

} // namespace platform::ini
