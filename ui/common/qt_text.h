#pragma once
// Core's UTF-16 text as a QString: the one conversion the window's files share.

#include <QString>
#include <string>

namespace tonarik {

inline QString QtText(const std::u16string& text) { return QString::fromStdU16String(text); }

}  // namespace tonarik
