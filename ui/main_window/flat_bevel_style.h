#pragma once
// The two coloured buttons and the frame as form1.ui describes them: a face
// of the button's own colour with a raised bevel, pressed in while held or
// checked, and a frame of lines only. The desktop styles draw gradients or
// themed faces over the colour, and Fusion tints a frame's inside.

#include <QProxyStyle>

class QWidget;

namespace tonarik {

class FlatBevelStyle final : public QProxyStyle {
 public:
  // Over the application's style of the moment.
  FlatBevelStyle();

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override;
};

// Gives each of `widgets` one shared FlatBevelStyle, owned by `owner`.
void UseFlatBevels(QWidget& owner, std::initializer_list<QWidget*> widgets);

}  // namespace tonarik
