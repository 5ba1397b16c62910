#pragma once
// minizip's file functions over bytes in memory, for the zips the core
// writes (a .mxl export) and reads (a .mxl import): minizip reads, writes
// and seeks through these instead of a file.

#ifdef TONARIK_HAVE_MINIZIP

#include <minizip/ioapi.h>

#include <cstddef>
#include <string>

namespace tonarik {

struct MemoryZipStream {
  std::string bytes;
  std::size_t position = 0;
};

// The functions for zipOpen2_64 and unzOpen2_64; `stream` outlives the zip.
zlib_filefunc64_def MemoryZipIo(MemoryZipStream& stream);

}  // namespace tonarik

#endif
