// The help menu: the help contents and the About window.
#include "form1.h"

namespace tonarik {

void Form1::on_HlpInd_triggered() {}
void Form1::on_Veri_triggered() {}

}  // namespace tonarik
