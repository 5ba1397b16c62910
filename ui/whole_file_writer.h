#pragma once
// Replacing a file's whole content so that a failure can never cost the old
// content: the bytes go to a temporary file beside the target, which takes
// the target's place only once all of it is written and flushed.

#include <QByteArray>
#include <QString>
#include <optional>

namespace tonarik {

// Nothing on success; otherwise the system's reason, with the old file left
// byte for byte as it was and no temporary file left behind.
std::optional<QString> replaceWholeFile(const QString& path, const QByteArray& bytes);

}  // namespace tonarik
