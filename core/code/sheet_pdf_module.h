#pragma once
// The PDF of the printed sheet is drawn by Qt Gui, the same painter that
// prints it from the window. The command-line tool loads that painter as a
// module at run time, only for a PDF, so its start-up for every other output
// stays free of Qt (an empty program linked with Qt Gui starts 12 ms slower,
// one linked with cairo and pango 6 ms slower; a module costs nothing until
// it is loaded). This is the module's one entry point.

#include <filesystem>
#include <string>

#include "expected.h"
#include "press_sheet.h"

namespace tonarik {

// The module's file name without the platform's prefix and suffix, and the
// name of its entry point.
inline constexpr char SheetPdfModuleName[] = "tonarik_sheet_pdf";
inline constexpr char SheetPdfEntryPoint[] = "tonarikWriteSheetPdf";

// Writes the sheet of `document` as a PDF to `path` through the program's
// atomic writer: done, or the reason in UTF-8. Nothing is thrown: the tool
// and the module may run on C++ runtimes of their own.
using WriteSheetPdfFunction = Expected<Done, std::string> (*)(const SheetDocument& document,
                                                              const std::filesystem::path& path) noexcept;

}  // namespace tonarik
