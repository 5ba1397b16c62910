// The table of system-call reasons in Japanese.
#include "system_error_text.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

namespace tonarik {
namespace {

// The reasons a user can act on; the rest keep the system's wording, which
// names them more precisely than a guess would.
constexpr std::pair<int, const char*> Reasons[] = {
    {ENOENT, "ファイルまたはフォルダーがありません"},
    {EACCES, "アクセスが許可されていません"},
    {EPERM, "この操作は許可されていません"},
    {EISDIR, "フォルダーです"},
    {ENOTDIR, "途中の名前がフォルダーではありません"},
    {ENOSPC, "ディスクの空きがありません"},
    {EROFS, "読み取り専用のファイルシステムです"},
    {ENAMETOOLONG, "名前が長すぎます"},
    {EFBIG, "ファイルが大きすぎます"},
    {EEXIST, "同じ名前のファイルがすでにあります"},
    {EBUSY, "ほかのプログラムが使用中です"},
    {EMFILE, "開いているファイルが多すぎます"},
    {ENOMEM, "メモリーが足りません"},
    {EMLINK, "リンクが多すぎます"},
    {EIO, "読み書きの途中で装置のエラーが起きました"},
#ifdef ELOOP
    {ELOOP, "シンボリックリンクが多すぎるか、循環しています"},
#endif
#ifdef EDQUOT
    {EDQUOT, "ディスクの割り当て量を超えました"},
#endif
#ifdef ETXTBSY
    {ETXTBSY, "実行中のファイルです"},
#endif
};

}  // namespace

std::string SystemErrorText(int code) {
  for (const auto& [known, reason] : Reasons)
    if (known == code) return reason;
  return std::strerror(code);
}

std::string ExceptionText(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error)) return SystemErrorText(ENOMEM);
  return error.what();
}

}  // namespace tonarik
