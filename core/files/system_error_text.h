#pragma once
// Why a system call failed, in Japanese: the one table of reasons that the
// window and the tool show after a file name.

#include <exception>
#include <string>

namespace tonarik {

// The reason for the errno value `code` (UTF-8): Japanese for the failures a
// user meets with files (no such file, permission, a folder, a full disk …),
// the system's own text for any other.
std::string SystemErrorText(int code);

// What an exception that ended a piece of work tells the user (UTF-8): for
// memory running out the same Japanese as ENOMEM, never "std::bad_alloc";
// for any other its own text.
std::string ExceptionText(const std::exception& error);

}  // namespace tonarik
