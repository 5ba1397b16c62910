#pragma once
// A phone's keypad drawn for the typing guide: the cursor key above the keys
// 1-9, *, 0 and #. The keys of the entry to type are lit, each with the
// place in the order to press it and its count (「×2」). It knows nothing of
// codes beyond the presses it is given.

#include <QColor>
#include <QRectF>
#include <QWidget>
#include <vector>

#include "key_presses.h"

namespace tonarik {

class KeypadWidget final : public QWidget {
  Q_OBJECT

 public:
  explicit KeypadWidget(QWidget* parent = nullptr);

  // The presses to show, in the order to press them; no two of one entry
  // are of the same key.
  void setPresses(std::vector<KeyPress> presses);
  const std::vector<KeyPress>& presses() const { return m_presses; }

  // Where `key` is drawn at the widget's present size (empty for a key the
  // keypad has not).
  QRectF keyRect(char16_t key) const;

  // The colour of a lit key.
  static QColor litColour();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<KeyPress> m_presses;
};

}  // namespace tonarik
