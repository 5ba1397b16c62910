// tonarik-convert: reads code files or melody files and lists, checks or
// rewrites them as code, or writes them as a score or an audio file.
// command_line.cpp parses the options; convert.cpp does the work.
#include <iostream>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#endif

#include "atomic_file_writer.h"
#include "code_input.h"
#include "command_line.h"
#include "convert.h"
#include "system_error_text.h"
#include "verify_command.h"

namespace {

// Everything is printed in UTF-8; a Windows console showing code page 932
// would turn the Japanese texts into noise.
void PrintInUtf8() {
#ifdef _WIN32
  SetConsoleOutputCP(CP_UTF8);
#endif
}

// --version alone is answered before the parser is built: CLI11 answers it
// by throwing, and a program's first exception costs more than all the rest
// of its start.
bool AsksForVersionAlone(int argc, char** argv) { return argc == 2 && std::string_view(argv[1]) == "--version"; }

int Run(const tonarik::cli::ConvertOptions& options) {
  try {
    if (options.verify) return tonarik::cli::RunVerify(options, std::cout, std::cerr);
    return tonarik::cli::RunConvertAll(options, std::cout, std::cerr);
  } catch (const std::exception& error) {
    // Memory running out while reading or writing, in any step.
    std::cerr << "tonarik-convert: " << tonarik::cli::InputName(options.input) << ": " << tonarik::ExceptionText(error)
              << '\n';
    return tonarik::cli::Failure;
  }
}

}  // namespace

int main(int argc, char** argv) {
  PrintInUtf8();
  if (AsksForVersionAlone(argc, argv)) {
    std::cout << tonarik::cli::ToolVersion << '\n';
    return tonarik::cli::Success;
  }
  tonarik::FailWritesPastTheFileSizeLimit();
  tonarik::cli::CommandLine commandLine;
  if (const auto status = commandLine.parse(argc, argv, std::cout, std::cerr)) return *status;
  return Run(commandLine.options());
}
