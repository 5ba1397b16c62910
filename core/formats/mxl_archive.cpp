// Finding and unpacking the score inside a .mxl.
#include "mxl_archive.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "decimal_text.h"
#include "musicxml_reader.h"
#include "text_format.h"
#include "utf8.h"

#if defined(TONARIK_HAVE_MINIZIP) && defined(TONARIK_HAVE_EXPAT)
// minizip, the zip library the .mxl export uses too (it brings nothing but zlib).
#include <minizip/unzip.h>

#include "memory_zip_io.h"
#include "xml_parser.h"
#endif

namespace tonarik {

std::u16string TooLargeText(std::size_t limitBytes) {
  return u"ファイルが大きすぎます（" + DecimalText(static_cast<std::int64_t>(limitBytes / (1024 * 1024))) +
         u" MiB まで）";
}

#if defined(TONARIK_HAVE_MINIZIP) && defined(TONARIK_HAVE_EXPAT)

namespace {

constexpr std::size_t LargestZipEntryCount = 10000;
constexpr std::size_t LargestContainerBytes = 1024 * 1024;
constexpr std::string_view ContainerName = "META-INF/container.xml";

// The rootfile's path in META-INF/container.xml, the file a .mxl says holds
// its score.
struct RootFileSearch {
  std::optional<std::string> path;

  std::optional<std::u16string> start(const char* name, const char** attributes) {
    if (std::string_view(name) != "rootfile" || path) return std::nullopt;
    for (const char** a = attributes; *a; a += 2)
      if (std::string_view(a[0]) == "full-path") path = a[1];
    return std::nullopt;
  }
  void text(std::string_view) {}
  void end() {}
};

std::optional<std::string> RootFileOf(std::string_view container) {
  RootFileSearch search;
  XmlParser parser;
  parser.parse(container, search);
  return search.path;
}

// A zip in memory, read entry by entry, never more of an entry than asked.
class ZipArchive {
 public:
  explicit ZipArchive(std::string_view bytes) : m_stream{std::string(bytes), 0} {
    zlib_filefunc64_def io = MemoryZipIo(m_stream);
    m_archive = unzOpen2_64("score.mxl", &io);
  }
  ~ZipArchive() {
    if (m_archive != nullptr) unzClose(m_archive);
  }
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  bool opened() const { return m_archive != nullptr; }

  std::optional<std::size_t> entryCount() const {
    unz_global_info64 info{};
    if (unzGetGlobalInfo64(m_archive, &info) != UNZ_OK) return std::nullopt;
    return static_cast<std::size_t>(info.number_entry);
  }

  // The names of the entries, at most `limit` of them.
  std::vector<std::string> names(std::size_t limit) const {
    std::vector<std::string> names;
    for (int status = unzGoToFirstFile(m_archive); status == UNZ_OK && names.size() < limit;
         status = unzGoToNextFile(m_archive)) {
      std::array<char, 1024> name{};
      if (unzGetCurrentFileInfo64(m_archive, nullptr, name.data(), name.size() - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
        break;
      names.emplace_back(name.data());
    }
    return names;
  }

  // The entry's bytes, at most `limit`: refused when it holds more, whatever
  // its header claims, when it is encrypted, or when it fails its check sum.
  Expected<std::string, std::u16string> read(const std::string& name, std::size_t limit) const {
    if (unzLocateFile(m_archive, name.c_str(), 1) != UNZ_OK) return Unexpected(std::u16string(u"見つかりません"));
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(m_archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        (info.flag & 1) != 0 || unzOpenCurrentFile(m_archive) != UNZ_OK)
      return Unexpected(std::u16string(u"読めません（暗号化されているか、壊れています）"));
    std::string content;
    // The size the header claims, as far as the limit allows, so that the
    // text does not grow step by step.
    content.reserve(static_cast<std::size_t>(std::min<ZPOS64_T>(info.uncompressed_size, limit + 1)));
    std::array<char, 65536> buffer{};
    for (;;) {
      const int got = unzReadCurrentFile(m_archive, buffer.data(), buffer.size());
      if (got < 0) {
        unzCloseCurrentFile(m_archive);
        return Unexpected(std::u16string(u"壊れていて読めません"));
      }
      if (got == 0) break;
      content.append(buffer.data(), static_cast<std::size_t>(got));
      if (content.size() > limit) {
        unzCloseCurrentFile(m_archive);
        return Unexpected(TooLargeText(limit));
      }
    }
    if (unzCloseCurrentFile(m_archive) != UNZ_OK) return Unexpected(std::u16string(u"壊れていて読めません"));
    return content;
  }

 private:
  MemoryZipStream m_stream;
  unzFile m_archive = nullptr;
};

std::u16string Utf16(std::string_view text) { return FromUtf8(text).text; }

// The score's entry: the container's rootfile when the zip holds it, else
// the first XML file outside META-INF.
Expected<std::optional<std::string>, std::u16string> ScoreEntry(const ZipArchive& archive,
                                                                const std::vector<std::string>& names) {
  const auto has = [&](std::string_view name) { return std::find(names.begin(), names.end(), name) != names.end(); };
  if (has(ContainerName)) {
    const auto text = archive.read(std::string(ContainerName), LargestContainerBytes);
    if (!text) return Unexpected(Utf16(ContainerName) + u": " + text.error());
    if (auto path = RootFileOf(*text); path && has(*path)) return path;
  }
  for (const std::string& name : names)
    if (name.rfind("META-INF/", 0) != 0 &&
        (EndsWithIgnoringCase(name, ".xml") || EndsWithIgnoringCase(name, ".musicxml")))
      return std::optional<std::string>(name);
  return std::optional<std::string>();
}

}  // namespace

Expected<ArchivedScore, std::u16string> ScoreOfArchive(std::string_view bytes) {
  const ZipArchive archive(bytes);
  if (!archive.opened()) return Unexpected(std::u16string(u"MusicXML の圧縮ファイル（.mxl）として開けません"));
  const auto count = archive.entryCount();
  if (!count || *count > LargestZipEntryCount)
    return Unexpected(std::u16string(u"圧縮ファイルの中のファイルが多すぎます"));
  const auto score = ScoreEntry(archive, archive.names(LargestZipEntryCount));
  if (!score) return Unexpected(score.error());
  if (!*score) return Unexpected(std::u16string(u"圧縮ファイルの中に MusicXML の楽譜がありません"));
  auto text = archive.read(**score, LargestScoreBytes);
  if (!text) return Unexpected(Utf16(**score) + u": " + text.error());
  return ArchivedScore{std::move(**score), std::move(*text)};
}

#else

Expected<ArchivedScore, std::u16string> ScoreOfArchive(std::string_view) {
  return Unexpected(std::u16string(u"この版は .mxl を読めません（zip ライブラリなしで作られています）"));
}

#endif

}  // namespace tonarik
