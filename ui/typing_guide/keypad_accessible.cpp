// The keypad's keys as accessible items.
#include "keypad_accessible.h"

#include <array>

#include "accessible_items.h"
#include "keypad_widget.h"

namespace tonarik {
namespace {

const QString KeypadName = QStringLiteral("キーパッド");
const QString LitKeyName = QStringLiteral("%1、%2 回、%3 番目");
const QString CursorKeyName = QStringLiteral("カーソルキー →");
const QString StarKeyName = QStringLiteral("＊");

// In reading order: the cursor key above the rows of the phone.
constexpr std::array<char16_t, 13> Keys = {CursorKey, u'1', u'2', u'3',    u'4', u'5', u'6',
                                           u'7',      u'8', u'9', StarKey, u'0', u'#'};

QString KeyName(char16_t key) {
  if (key == CursorKey) return CursorKeyName;
  if (key == StarKey) return StarKeyName;
  return QString(QChar(key));
}

AccessibleItems KeypadItems(KeypadWidget* keypad) {
  const auto pressAt = [keypad](int i) {
    const std::vector<KeyPress>& presses = keypad->presses();
    for (std::size_t order = 0; order < presses.size(); ++order) {
      if (presses[order].key == Keys[static_cast<std::size_t>(i)]) return static_cast<int>(order);
    }
    return -1;
  };
  AccessibleItems items;
  items.count = [] { return static_cast<int>(Keys.size()); };
  items.name = [keypad, pressAt](int i) {
    const QString key = KeyName(Keys[static_cast<std::size_t>(i)]);
    const int order = pressAt(i);
    if (order < 0) return key;
    return LitKeyName.arg(key).arg(keypad->presses()[static_cast<std::size_t>(order)].count).arg(order + 1);
  };
  items.rect = [keypad](int i) { return keypad->keyRect(Keys[static_cast<std::size_t>(i)]).toAlignedRect(); };
  // A lit key is one of this entry's: "selected" is how a reader tells it.
  items.selected = [pressAt](int i) { return pressAt(i) >= 0; };
  return items;
}

QAccessibleInterface* KeypadInterface(const QString&, QObject* object) {
  auto* keypad = qobject_cast<KeypadWidget*>(object);
  return keypad ? new AccessibleItemList(keypad, KeypadName, KeypadItems(keypad)) : nullptr;
}

}  // namespace

void InstallKeypadAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(KeypadInterface);
    return true;
  }();
  (void)installed;
}

}  // namespace tonarik
