// minizip's file functions over a buffer in memory.
#include "memory_zip_io.h"

#ifdef TONARIK_HAVE_MINIZIP

#include <algorithm>
#include <cstring>

namespace tonarik {
namespace {

MemoryZipStream& StreamOf(voidpf stream) { return *static_cast<MemoryZipStream*>(stream); }

voidpf OpenMemory(voidpf opaque, const void*, int) { return opaque; }

uLong ReadMemory(voidpf, voidpf stream, void* data, uLong size) {
  MemoryZipStream& zip = StreamOf(stream);
  const std::size_t count = std::min<std::size_t>(size, zip.bytes.size() - std::min(zip.position, zip.bytes.size()));
  if (count > 0) std::memcpy(data, zip.bytes.data() + zip.position, count);
  zip.position += count;
  return static_cast<uLong>(count);
}

uLong WriteMemory(voidpf, voidpf stream, const void* data, uLong size) {
  MemoryZipStream& zip = StreamOf(stream);
  if (zip.position + size > zip.bytes.size()) zip.bytes.resize(zip.position + size);
  zip.bytes.replace(zip.position, size, static_cast<const char*>(data), size);
  zip.position += size;
  return size;
}

ZPOS64_T TellMemory(voidpf, voidpf stream) { return StreamOf(stream).position; }

long SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  MemoryZipStream& zip = StreamOf(stream);
  ZPOS64_T base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = zip.position;
  if (origin == ZLIB_FILEFUNC_SEEK_END) base = zip.bytes.size();
  if (offset > zip.bytes.size() || base + offset > zip.bytes.size()) return -1;
  zip.position = static_cast<std::size_t>(base + offset);
  return 0;
}

int CloseMemory(voidpf, voidpf) { return 0; }
int ErrorMemory(voidpf, voidpf) { return 0; }

}  // namespace

zlib_filefunc64_def MemoryZipIo(MemoryZipStream& stream) {
  zlib_filefunc64_def io{};
  io.zopen64_file = OpenMemory;
  io.zread_file = ReadMemory;
  io.zwrite_file = WriteMemory;
  io.ztell64_file = TellMemory;
  io.zseek64_file = SeekMemory;
  io.zclose_file = CloseMemory;
  io.zerror_file = ErrorMemory;
  io.opaque = &stream;
  return io;
}

}  // namespace tonarik

#endif
