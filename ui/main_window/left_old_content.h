#pragma once
// The old content of a file that a write in place, killed half way, left in
// a hidden safe copy: 開く and 保存 find it and offer it back.

#include <QString>

class QWidget;

namespace tonarik {

// What the command does next.
enum class AfterLeftOldContent {
  GoOn,      // nothing was left, or the user kept the file as it is
  Restored,  // the old content is back in the file, the copy gone
  Stop,      // it could not be put back; the user was told why
};

// When `path` has old content left by a killed write, asks over `parent`
// (titled `title`) whether to put it back, and does so on yes.
AfterLeftOldContent OfferLeftOldContent(QWidget* parent, const QString& title, const QString& path);

}  // namespace tonarik
