#pragma once
// tonarik-convert's command line: every option registered in one place, in
// groups of named steps (command_line.cpp), read into ConvertOptions. A new
// option is one call in its group; anything that documents the options (the
// help, a manual page, a shell's completion) walks app() rather than a list
// of its own.

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "options.h"

namespace tonarik::cli {

inline constexpr const char* ToolVersion = "tonarik-convert " TONARIK_RELEASE;

class CommandLine {
 public:
  // The parser with every option, filling options() as it parses.
  CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // Parses `argv` and checks the options together. Nothing when the work
  // is to be done; else the exit status, the help, the version or the
  // usage error already printed on `out` or `err`.
  std::optional<int> parse(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

  const ConvertOptions& options() const { return m_options; }
  // The parser itself, for what lists the options.
  CLI::App& app() { return m_app; }

 private:
  CLI::App m_app;
  ConvertOptions m_options;
};

// Why options that parsed cannot be carried out together (no output
// asked for, -o with -O, …), or nothing.
std::optional<std::string> CombinationError(const ConvertOptions& options);

}  // namespace tonarik::cli
