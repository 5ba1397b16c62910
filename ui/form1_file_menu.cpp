// The file menu: save the code text, exit.
#include "form1.h"

namespace tonarik {

void Form1::on_Sve_triggered() {}
void Form1::on_Bye_triggered() {}

}  // namespace tonarik
