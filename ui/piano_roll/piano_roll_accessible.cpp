// The piano roll's entries as accessible items.
#include "piano_roll_accessible.h"

#include <QAccessibleActionInterface>
#include <QScrollBar>

#include "accessible_items.h"
#include "note_names.h"
#include "piano_roll_view.h"
#include "qt_text.h"

namespace tonarik {
namespace {

const QString RollName = QStringLiteral("ピアノロール");
const QString EntryNameText = QStringLiteral("%1 番目、%2");

AccessibleItems RollItems(PianoRollView* view) {
  const auto entries = [view]() -> const std::vector<CodeEntry>& { return view->document().reading().entries; };
  AccessibleItems items;
  items.count = [entries] { return static_cast<int>(entries().size()); };
  items.name = [entries](int i) {
    return EntryNameText.arg(i + 1).arg(QtText(NoteNameText(entries()[static_cast<std::size_t>(i)].note)));
  };
  // The view draws in its viewport, below and beside which lie its rulers.
  items.rect = [view](int i) { return view->entryRect(i).translated(view->viewport()->geometry().topLeft()); };
  items.selected = [view](int i) {
    const auto [first, last] = view->document().selectedEntries();
    return i >= first && i <= last;
  };
  items.focused = [view](int i) { return view->hasFocus() && view->focusEntry() == i; };
  items.actions = {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::increaseAction(),
                   QAccessibleActionInterface::decreaseAction()};
  items.act = [view](int i, const QString& action) {
    view->selectEntry(i, false);
    view->showEntry(i);
    if (action == QAccessibleActionInterface::increaseAction()) emit view->pitchDragged(i, i, 1);
    if (action == QAccessibleActionInterface::decreaseAction()) emit view->pitchDragged(i, i, -1);
  };
  return items;
}

QAccessibleInterface* RollInterface(const QString&, QObject* object) {
  auto* view = qobject_cast<PianoRollView*>(object);
  if (!view) return nullptr;
  // The keyboard moves the selection from entry to entry: each is read
  // as it is reached.
  QObject::connect(&view->document(), &CodeDocument::entrySelectionChanged, view, [view] {
    if (!view->hasFocus() || view->focusEntry() < 0) return;
    if (auto* list = dynamic_cast<AccessibleItemList*>(QAccessible::queryAccessibleInterface(view)))
      list->announceFocus(view->focusEntry());
  });
  return new AccessibleItemList(view, RollName, RollItems(view));
}

}  // namespace

void InstallPianoRollAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(RollInterface);
    return true;
  }();
  (void)installed;
}

}  // namespace tonarik
