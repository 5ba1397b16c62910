// The flat bevel style of the coloured buttons and the frame.
#include "flat_bevel_style.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QWidget>

namespace tonarik {

FlatBevelStyle::FlatBevelStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

void FlatBevelStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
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

void FlatBevelStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                        const QWidget* widget) const {
  const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  if (control != CC_GroupBox || !box) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  // An etched line with the title set into its top edge, and nothing
  // inside, so the frame shows the window's own colour.
  const QRect label = subControlRect(CC_GroupBox, box, SC_GroupBoxLabel, widget);
  QRect frame = box->rect;
  painter->save();
  if (!box->text.isEmpty()) {
    frame.setTop(label.center().y());
    painter->setClipRegion(QRegion(box->rect).subtracted(label.adjusted(-2, 0, 2, 0)));
  }
  qDrawShadeRect(painter, frame, box->palette, true, 1, 0);
  painter->restore();
  drawItemText(painter, label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, box->palette,
               box->state & State_Enabled, box->text, QPalette::WindowText);
}

void UseFlatBevels(QWidget& owner, std::initializer_list<QWidget*> widgets) {
  auto* style = new FlatBevelStyle;
  style->setParent(&owner);
  for (QWidget* widget : widgets) widget->setStyle(style);
}

}  // namespace tonarik
