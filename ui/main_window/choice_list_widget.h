#pragma once
// The pitch and length lists: single-choice lists with rows as tight as the
// font allows, so that all eight entries fit the lists' fixed height.

#include <QFontInfo>
#include <QListWidget>
#include <QStyledItemDelegate>

namespace tonarik {

// A row one em high, as list boxes have it on the platform the layout was
// drawn for; the style's own rows add a line of padding.
class CompactRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(QFontInfo(option.font).pixelSize());
    return size;
  }
};

class ChoiceListWidget : public QListWidget {
 public:
  explicit ChoiceListWidget(QWidget* parent = nullptr) : QListWidget(parent) {
    setItemDelegate(new CompactRowDelegate(this));
  }

 protected:
  // With nothing chosen yet, the keys start from the first entry: Down or Up
  // chooses it, Home, End and the page keys move from it. Qt marks the first
  // row current when the list gets the focus, so Down would skip it.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
    const bool startsAtFirst = action == MoveDown || action == MoveUp || action == MoveHome || action == MoveEnd ||
                               action == MovePageUp || action == MovePageDown;
    if (!startsAtFirst || count() == 0 || !selectionModel()->selectedIndexes().isEmpty())
      return QListWidget::moveCursor(action, modifiers);
    const QModelIndex first = model()->index(0, 0, rootIndex());
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    const QModelIndex target =
        action == MoveDown || action == MoveUp ? first : QListWidget::moveCursor(action, modifiers);
    // Qt chooses the row only when the key moves away from the current one;
    // with no current row, even the first row is a move.
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    return target;
  }

  // Once the user has chosen from the list it always holds a choice: Qt
  // would let Ctrl+click or Ctrl+Space clear the selection, and the enter
  // button would then read "nothing chosen" from a list that shows none.
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override {
    const auto command = QListWidget::selectionCommand(index, event);
    const bool clearsOnly = (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) &&
                            !command.testFlag(QItemSelectionModel::Select);
    return clearsOnly ? QItemSelectionModel::NoUpdate : command;
  }
};

}  // namespace tonarik
