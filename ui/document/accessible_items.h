#pragma once
// A drawn widget's parts (the roll's notes, the keypad's keys) as items a
// screen reader reads and acts on: the widget is a list, each part an item
// of it with a name, a place on the screen, a state and actions. A widget
// gives its parts through AccessibleItems; the items are made when a reader
// asks for them and dropped with the widget's interface.
#include <QAccessibleWidget>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace tonarik {

// What a widget tells about its parts, by index from 0.
struct AccessibleItems {
  std::function<int()> count;
  std::function<QString(int)> name;
  std::function<QRect(int)> rect;  // in the widget's coordinates
  std::function<bool(int)> selected;
  std::function<bool(int)> focused;
  // The actions every item offers (QAccessibleActionInterface's names) and
  // what doing one to an item does; none for items only read.
  QStringList actions;
  std::function<void(int item, const QString& action)> act;
};

// The widget's interface: a list named `name` whose children are the items.
class AccessibleItemList : public QAccessibleWidget {
 public:
  AccessibleItemList(QWidget* widget, const QString& name, AccessibleItems items);
  ~AccessibleItemList() override;

  QString text(QAccessible::Text t) const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;

  const AccessibleItems& items() const { return m_items; }

  // Tells screen readers that item `index` has the focus now (the keyboard
  // moved to it), so that they read it.
  void announceFocus(int index);

 private:
  QString m_name;
  AccessibleItems m_items;
  mutable std::vector<QAccessible::Id> m_children;  // 0 where none is made yet
};

}  // namespace tonarik
