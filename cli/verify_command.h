#pragma once
// tonarik-convert --verify RECORDING CODE: a recording of the phone playing
// the code compared with the code, each difference a line on the output.

#include <ostream>

#include "options.h"

namespace tonarik::cli {

// `options.inputs` holds the recording and the code file, in that order.
// Exit 0 when they match, 1 when they differ (or the recording holds no
// melody or another one), 2 on a file that cannot be read. The phone's
// tempo as estimated goes to `err`.
int RunVerify(const ConvertOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tonarik::cli
