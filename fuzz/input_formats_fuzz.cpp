// Any bytes under a name that names no format: they are read as one format
// or refused with a line that says what they seem to be, and the code is
// chosen exactly when the bytes given as code would not be refused.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "input_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto format = tonarik::InputFormatOf("input", bytes);
  const auto refusal = tonarik::CodeContentRefusal(bytes);
  if (!format && format.error().empty()) std::abort();
  if (refusal && refusal->empty()) std::abort();
  if (format && format->isCode() && refusal) std::abort();
  if (!format && !refusal) std::abort();
  return 0;
}
