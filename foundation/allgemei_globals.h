#pragma once
// Globals of module allgemei. The module's other globals (the file being
// worked on, the main window, the help context, ...) are declared here too.

namespace foundation {

// Factor between DM and EURO; read from "mw" at start, 1.95583 for DM.
inline double eurofaktor = 1.95583;

} // namespace foundation

// File, help and system globals of allgemei.
#include <QByteArray>

#include <array>
#include <cstdint>

namespace foundation {

// The file being worked on (capacity 80); every routine that opens a file
// stores its name here first, so that iocheck can name it.
inline QByteArray name;
// The program's help file (capacity 80); each program sets it at start.
inline QByteArray helpfilename;
// Code of GetWindowsVersion (0 here); the per-user reader sets it to 10.
inline std::uint8_t windowsversion = 0;
// Byte flags that callers set (for instance element 4).
inline std::array<std::uint8_t, 16> Colors{};

} // namespace foundation
