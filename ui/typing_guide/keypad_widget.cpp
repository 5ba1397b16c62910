// The typing guide's phone keypad, its keys lit with their counts and order.
#include "keypad_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <array>
#include <cmath>

#include "code_document.h"
#include "decimal_text.h"

namespace tonarik {
namespace {

// The keys in the phone's rows; the cursor key sits above them, as wide as
// one key.
constexpr std::array<std::array<char16_t, 3>, 4> KeyRows = {{
    {u'1', u'2', u'3'},
    {u'4', u'5', u'6'},
    {u'7', u'8', u'9'},
    {StarKey, u'0', u'#'},
}};
constexpr int Columns = 3;
constexpr int Rows = 5;            // the cursor key's row and the four rows of keys
constexpr double GapShare = 0.15;  // of a key's width, between two keys

const QColor LitEdge(0x2F, 0x6F, 0xB5);
const QColor UnlitKey(0xF4, 0xF4, 0xF4);
const QColor UnlitEdge(0xB8, 0xB8, 0xB8);
const QColor UnlitLabel(0x90, 0x90, 0x90);
const QColor OrderBadge(0x2F, 0x6F, 0xB5);

// The star as the keypad prints it, centred like the digits.
QString KeyLabel(char16_t key) { return key == StarKey ? QStringLiteral("＊") : QString(QChar(key)); }

QString CountLabel(int count) { return QStringLiteral("×") + QString::fromStdU16String(DecimalText(count)); }

}  // namespace

KeypadWidget::KeypadWidget(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void KeypadWidget::setPresses(std::vector<KeyPress> presses) {
  // The guide shows its entry again after every edit; most leave it as it was.
  if (presses == m_presses) return;
  m_presses = std::move(presses);
  update();
}

// The guide's colour, as its entry shows in the text and the roll.
QColor KeypadWidget::litColour() { return CodeDocument::highlightColour(CodeDocument::Highlight::Guide); }

QSize KeypadWidget::sizeHint() const { return {240, 340}; }
QSize KeypadWidget::minimumSizeHint() const { return {150, 210}; }

QRectF KeypadWidget::keyRect(char16_t key) const {
  // Keys keep a phone's proportions (a little wider than high) and the pad
  // stands in the middle of whatever room it is given.
  constexpr double KeyHeightShare = 0.75;  // of a key's width
  const double unitsWide = Columns + (Columns - 1) * GapShare;
  const double unitsHigh = Rows * KeyHeightShare + (Rows - 1) * GapShare;
  const double unit = std::min(width() / unitsWide, height() / unitsHigh);
  const double keyWidth = unit;
  const double keyHeight = unit * KeyHeightShare;
  const double gap = unit * GapShare;
  const QPointF origin((width() - unitsWide * unit) / 2, (height() - unitsHigh * unit) / 2);
  auto cell = [&](int row, int column) {
    return QRectF(origin.x() + column * (keyWidth + gap), origin.y() + row * (keyHeight + gap), keyWidth, keyHeight);
  };
  if (key == CursorKey) return cell(0, 1);
  for (int row = 0; row < static_cast<int>(KeyRows.size()); ++row) {
    for (int column = 0; column < Columns; ++column) {
      if (KeyRows[row][column] == key) return cell(row + 1, column);
    }
  }
  return {};
}

void KeypadWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  std::vector<char16_t> keys = {CursorKey};
  for (const auto& row : KeyRows) keys.insert(keys.end(), row.begin(), row.end());

  for (char16_t key : keys) {
    const QRectF rect = keyRect(key);
    int order = 0;
    const KeyPress* press = nullptr;
    for (std::size_t i = 0; i < m_presses.size(); ++i) {
      if (m_presses[i].key == key) {
        press = &m_presses[i];
        order = static_cast<int>(i) + 1;
        break;
      }
    }
    const double radius = rect.height() * 0.25;
    painter.setPen(QPen(press ? LitEdge : UnlitEdge, press ? 2.0 : 1.0));
    painter.setBrush(press ? litColour() : UnlitKey);
    painter.drawRoundedRect(rect, radius, radius);

    QFont labelFont = font();
    labelFont.setPixelSize(std::max(8, static_cast<int>(rect.height() * (press ? 0.42 : 0.45))));
    labelFont.setBold(press != nullptr);
    painter.setFont(labelFont);
    painter.setPen(press ? palette().color(QPalette::Text) : UnlitLabel);
    if (!press) {
      painter.drawText(rect, Qt::AlignCenter, KeyLabel(key));
      continue;
    }
    // The key on the left half, its count on the right, the place in the
    // order in a badge at the top left corner.
    QRectF labelRect = rect;
    labelRect.setRight(rect.center().x() + rect.width() * 0.05);
    painter.drawText(labelRect, Qt::AlignCenter, KeyLabel(key));
    QRectF countRect = rect;
    countRect.setLeft(rect.center().x());
    QFont countFont = labelFont;
    countFont.setPixelSize(std::max(8, static_cast<int>(rect.height() * 0.34)));
    painter.setFont(countFont);
    painter.drawText(countRect, Qt::AlignCenter, CountLabel(press->count));

    const double badge = rect.height() * 0.38;
    const QRectF badgeRect(rect.left() - badge * 0.25, rect.top() - badge * 0.25, badge, badge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(OrderBadge);
    painter.drawEllipse(badgeRect);
    QFont badgeFont = labelFont;
    badgeFont.setPixelSize(std::max(7, static_cast<int>(badge * 0.7)));
    painter.setFont(badgeFont);
    painter.setPen(Qt::white);
    painter.drawText(badgeRect, Qt::AlignCenter, QString::number(order));
  }
}

}  // namespace tonarik
