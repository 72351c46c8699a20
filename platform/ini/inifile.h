#pragma once
// INI files with the Windows profile semantics the suite's files were written
// for: section and key names compared without regard to case, the order of
// sections and keys kept, comments and blank lines kept when the file is
// written again. Values are bytes of a declared code page (Windows-1252 by
// default) and round-trip byte-exactly. Saving goes through a temporary file
// and a rename (platform/fs).

#include "platform/fs/fileio.h"
#include "platform/text/codepage.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace platform::ini {

class IniFile {
public:
    // An empty file that will be saved to `path`.
    explicit IniFile(QString path = {}, text::CodePage codePage = text::CodePage::Windows1252);

    // Reads the file; a missing file gives an empty one and no error (as the
    // Windows profile functions do). Other read failures are returned.
    fs::FileError load();
    // Writes the whole file atomically.
    fs::FileError save() const;

    // Parses and produces the file's bytes (CRLF unless the file used LF).
    void parse(const QByteArray &bytes);
    QByteArray toBytes() const;

    const QString &path() const { return path_; }
    void setPath(const QString &path) { path_ = path; }
    text::CodePage codePage() const { return codePage_; }

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    // Decimal or hex ("0x1F", "$1F"); anything else gives the default.
    int readInteger(const QString &section, const QString &key, int def = 0) const;
    // An integer other than 0 is true; a value that is no number gives the default.
    bool readBool(const QString &section, const QString &key, bool def = false) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);

    // Names in file order, spelled as in the file; a section or key that
    // occurs twice is listed once.
    QStringList sectionNames() const;
    QStringList sectionKeys(const QString &section) const;

    bool modified() const { return modified_; }

private:
    struct Line {
        enum Kind { Other, Section, Entry } kind = Other;
        QString text;    // the line as read or built (without line end)
        QString name;    // section name or key
        QString value;   // entry value, trimmed and unquoted
    };

    int findSection(const QString &section) const;       // index of the header line or -1
    int sectionEnd(int header) const;                      // index after the section's last line
    int findKey(int header, const QString &key) const;     // index of the entry or -1

    QString path_;
    text::CodePage codePage_;
    std::vector<Line> lines_;
    bool crlf_ = true;
    bool modified_ = false;
};

} // namespace platform::ini
