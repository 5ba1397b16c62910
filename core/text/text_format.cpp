// The small text pieces shared by readers and reports: place, tempo, lower case, extension.
#include "text_format.h"

#include <cmath>
#include <cstdlib>

namespace tonarik {

std::u16string TempoText(double bpm) {
  if (!std::isfinite(bpm)) return u"?";
  const long long tenths = std::llround(bpm * 10);
  std::u16string text = DecimalText(tenths / 10);
  if (tenths % 10 != 0) text += u"." + DecimalText(std::llabs(tenths % 10));
  return text;
}

}  // namespace tonarik
