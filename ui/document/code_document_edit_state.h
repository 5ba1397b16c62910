#pragma once
// What an edit of the code document under way did so far and asked for at
// its end: shared by the document and its Edit, no one else's.

#include <QString>
#include <QTextCursor>
#include <cstdint>
#include <optional>
#include <utility>

#include "code_document.h"

namespace tonarik {

struct CodeDocument::EditState {
  QString name;
  bool changed = false;
  int from = 0;  // the document positions it changed, as they are now
  int to = 0;
  std::size_t codeLengthBefore = 0;
  bool settled = false;  // its writes settled their paragraphs
  std::optional<std::int32_t> lastPitch;
  bool lastPitchFromEnd = false;
  std::optional<QTextCursor> cursor;
  std::optional<std::pair<int, int>> entries;
  // The one edit block of its writes, opened by the first.
  QTextCursor block;
  bool blockOpen = false;
};

}  // namespace tonarik
