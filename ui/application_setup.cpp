#include "application_setup.h"

#include <QApplication>

static void initTonarikResources() { Q_INIT_RESOURCE(tonarik); }

namespace tonarik {

void setUpApplication(QApplication&) { initTonarikResources(); }

}  // namespace tonarik
