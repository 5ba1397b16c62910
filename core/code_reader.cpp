#include "code_reader.h"

namespace tonarik {

// Placeholder until the reader lands: reads nothing.
CodeReading ReadCode(std::u16string_view) { return {}; }

}  // namespace tonarik
