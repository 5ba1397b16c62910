#pragma once
// The folder of the running program, where the build puts the modules it loads.

#include <filesystem>

namespace tonarik {

// Empty where the system cannot say.
std::filesystem::path ProgramFolder();

}  // namespace tonarik
