#pragma once
// Replacing a file's whole content so that a failure can never cost the old
// content: the bytes go to a temporary file beside the target, which takes
// the target's place only once all of it is written and flushed. Where that
// would break something (a file with other names, someone else's file whose
// owner cannot be kept, a folder that takes no new file) the file itself is
// written, with its old content in a safe copy until the new content is
// flushed. A symbolic link stays a link and the file it leads to gets the
// content; a FIFO, a device or a socket is refused. A replaced file keeps
// its owner, mode, access control list and extended attributes. Every writer
// of the program (code files, audio files, the command-line tool) goes
// through here.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "expected.h"

namespace tonarik {

// Done, or the reason (UTF-8) to show, with the old file left byte for byte
// as it was and no temporary file left behind. Only if the old content could
// not be put back does the reason end by naming the safe copy that holds it.
Expected<Done, std::string> ReplaceWholeFile(const std::filesystem::path& path, std::string_view bytes);

// Writes the whole new content into `fd`, an empty file open for reading and
// writing, from its start; done, or the reason to show (a cancel is a reason
// too). It may seek back, as encoders patching a header do.
using ContentWriter = std::function<Expected<Done, std::string>(int fd)>;

// ReplaceWholeFile for content made while it is written, so that a long
// audio file goes straight to the disk instead of through memory.
Expected<Done, std::string> ReplaceWholeFileWith(const std::filesystem::path& path, const ContentWriter& write);

// The old content of `path` that a write in place left when it was killed
// half way, leaving the file partial: the safe copies beside the file or in
// the temporary folder, the newest first; none when nothing was left. Each
// open or write of a file looks for them, so that the user can have the old
// content back.
std::vector<std::filesystem::path> LeftOldContents(const std::filesystem::path& path);

// Puts the old content in `copy`, one of LeftOldContents(path), back into
// `path` through the writer, then removes the copy; done, or the reason.
Expected<Done, std::string> RestoreLeftOldContent(const std::filesystem::path& path, const std::filesystem::path& copy);

// Makes a write past the file size limit (ulimit -f) fail with EFBIG, so
// that the writer puts the old content back and says so, instead of the
// system ending the program in the middle of a save. Each program calls it
// once at its start.
void FailWritesPastTheFileSizeLimit();

// 0, or the system's error number for why not all of `bytes` reached `fd`
// at its current position; for content writers.
int WriteAll(int fd, std::string_view bytes);

}  // namespace tonarik
