#pragma once
// The core's atomic writer for Qt paths: the one conversion of a path the
// user chose into the system's form, for every file the window writes.

#include <QByteArray>
#include <QString>
#include <filesystem>

#include "atomic_file_writer.h"

namespace tonarik {

// The path in the system's own form: UTF-16 on Windows, the file system's
// encoding of the name elsewhere.
std::filesystem::path NativePath(const QString& path);

// Done, or the system's reason, with the old file left byte for byte as it
// was and no temporary file left behind.
Expected<Done, QString> WriteWholeFile(const QString& path, const QByteArray& bytes);

// The same for content made while it is written (an audio file).
Expected<Done, QString> WriteWholeFileWith(const QString& path, const ContentWriter& write);

}  // namespace tonarik
