// RTF reader fuzz target: read, write what was read, read that again.
#include "platform/doc/rtfreader.h"
#include "platform/doc/rtfwriter.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray in(reinterpret_cast<const char *>(data), qsizetype(size));
    doc::Document d;
    doc::readRtf(in, d);
    const QByteArray out = doc::writeRtf(d);
    doc::Document again;
    if (!doc::readRtf(out, again).ok) std::abort();  // our own output must always read
    return 0;
}
