#include "shift_jis.h"

namespace tonarik {

std::string toCodePage932(std::u16string_view) { return {}; }  // TODO: filled in by the save work

}  // namespace tonarik
