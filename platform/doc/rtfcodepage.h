// Byte <-> text conversion for RTF: Windows code pages by number.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace doc {

// Code page of a Windows font charset (\fcharset), 0 when the document's
// code page applies; 2 (symbol) gives -2.
int codePageOfCharset(int charset);

// Decodes single bytes of one code page; Windows-1252 by default, symbol
// bytes map to U+F000 + byte as Windows does.
class ByteDecoder {
public:
    explicit ByteDecoder(int codePage = 1252);
    int codePage() const { return cp_; }
    void decode(const char *data, qsizetype n, QString &out);

private:
    int cp_;
    std::shared_ptr<void> impl_;  // QStringDecoder for multi-byte and rare pages
};

// Windows-1252 byte of a character, or -1 when it has none.
int cp1252Byte(char16_t c);
char16_t cp1252Char(unsigned char b);

}  // namespace doc
