#include "vri.h"

#include "ui_vri.h"

namespace tonarik {

Vri::Vri(ShellService& shell, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::Vri>()), m_shell(shell) {
  ui->setupUi(this);
}

Vri::~Vri() = default;

}  // namespace tonarik
