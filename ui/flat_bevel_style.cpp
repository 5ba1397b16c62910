#include "flat_bevel_style.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QWidget>
#include <qdrawutil.h>

namespace tonarik {

FlatBevelStyle::FlatBevelStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

void FlatBevelStyle::drawControl(ControlElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
  const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
  if (element != CE_PushButton || !button) {
    QProxyStyle::drawControl(element, option, painter, widget);
    return;
  }
  // The whole button is drawn here, not only its bevel: some styles (the
  // themed Windows one) paint their face in the button element itself.
  QRect face = button->rect;
  if (button->features & QStyleOptionButton::DefaultButton) {
    // The default button's black outline, as the classic Windows look has it.
    painter->setPen(button->palette.color(QPalette::Shadow));
    painter->drawRect(face.adjusted(0, 0, -1, -1));
    face.adjust(1, 1, -1, -1);
  }
  const bool pressedIn = button->state & (State_Sunken | State_On);
  const QBrush colour = button->palette.brush(QPalette::Button);
  qDrawWinButton(painter, face, button->palette, pressedIn, &colour);

  QStyleOptionButton label = *button;
  label.rect = subElementRect(SE_PushButtonContents, button, widget);
  baseStyle()->drawControl(CE_PushButtonLabel, &label, painter, widget);
  if (button->state & State_HasFocus) {
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(*button);
    focus.rect = subElementRect(SE_PushButtonFocusRect, button, widget);
    drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
  }
}

void FlatBevelStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const {
  if (element == PE_FrameGroupBox) {
    // An etched line and nothing inside, so the frame shows the window's own
    // colour.
    qDrawShadeRect(painter, option->rect, option->palette, true, 1, 0);
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void useFlatBevels(QWidget& owner, std::initializer_list<QWidget*> widgets) {
  auto* style = new FlatBevelStyle;
  style->setParent(&owner);
  for (QWidget* widget : widgets) widget->setStyle(style);
}

}  // namespace tonarik
