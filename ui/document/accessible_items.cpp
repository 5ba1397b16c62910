// The parts of a drawn widget as accessible items of a list.
#include "accessible_items.h"

#include <QAccessibleActionInterface>
#include <QPointer>
#include <QWidget>

namespace tonarik {
namespace {

const QHash<QString, QString> ActionDescriptions = {
    {QAccessibleActionInterface::pressAction(), QStringLiteral("選ぶ")},
    {QAccessibleActionInterface::increaseAction(), QStringLiteral("半音上げる")},
    {QAccessibleActionInterface::decreaseAction(), QStringLiteral("半音下げる")},
};

class AccessibleItem final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  AccessibleItem(QWidget* widget, int index) : m_widget(widget), m_index(index) {}

  bool isValid() const override { return list() != nullptr && m_index < list()->items().count(); }
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_widget.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name && isValid() ? list()->items().name(m_index) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect local = list()->items().rect(m_index);
    return {m_widget->mapToGlobal(local.topLeft()), local.size()};
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) return state;
    const AccessibleItems& items = list()->items();
    state.selectable = items.selected != nullptr;
    state.selected = items.selected && items.selected(m_index);
    state.focusable = items.focused != nullptr;
    state.focused = items.focused && items.focused(m_index);
    state.invisible = !m_widget->isVisible();
    state.offscreen = !m_widget->rect().intersects(items.rect(m_index));
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override { return isValid() ? list()->items().actions : QStringList(); }
  QString localizedActionDescription(const QString& action) const override {
    return ActionDescriptions.value(action, action);
  }
  void doAction(const QString& action) override {
    if (isValid() && list()->items().actions.contains(action)) list()->items().act(m_index, action);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  const AccessibleItemList* list() const {
    return m_widget ? dynamic_cast<const AccessibleItemList*>(QAccessible::queryAccessibleInterface(m_widget.data()))
                    : nullptr;
  }

  QPointer<QWidget> m_widget;
  int m_index;
};

}  // namespace

AccessibleItemList::AccessibleItemList(QWidget* widget, const QString& name, AccessibleItems items)
    : QAccessibleWidget(widget, QAccessible::List), m_name(name), m_items(std::move(items)) {}

AccessibleItemList::~AccessibleItemList() {
  for (const QAccessible::Id id : m_children) {
    if (id != 0) QAccessible::deleteAccessibleInterface(id);
  }
}

QString AccessibleItemList::text(QAccessible::Text t) const {
  if (t == QAccessible::Name) return widget()->accessibleName().isEmpty() ? m_name : widget()->accessibleName();
  return QAccessibleWidget::text(t);
}

int AccessibleItemList::childCount() const { return m_items.count(); }

QAccessibleInterface* AccessibleItemList::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  if (m_children.size() <= static_cast<std::size_t>(index)) m_children.resize(static_cast<std::size_t>(index) + 1, 0);
  QAccessible::Id& id = m_children[static_cast<std::size_t>(index)];
  if (id == 0) id = QAccessible::registerAccessibleInterface(new AccessibleItem(widget(), index));
  return QAccessible::accessibleInterface(id);
}

int AccessibleItemList::indexOfChild(const QAccessibleInterface* child) const {
  const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
  for (std::size_t i = 0; i < m_children.size() && static_cast<int>(i) < childCount(); ++i) {
    if (m_children[i] == id) return static_cast<int>(i);
  }
  return -1;
}

void AccessibleItemList::announceFocus(int index) {
  QAccessibleInterface* item = child(index);
  if (!item) return;
  QAccessibleEvent event(item, QAccessible::Focus);
  QAccessible::updateAccessibility(&event);
}

QAccessibleInterface* AccessibleItemList::childAt(int x, int y) const {
  const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
  for (int i = 0; i < childCount(); ++i) {
    if (m_items.rect(i).contains(local)) return child(i);
  }
  return nullptr;
}

}  // namespace tonarik
