// The folder tonarik-convert's tests run it in: the fixture files, the
// program started by the shell, what it wrote and said.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "code_file.h"
#include "worked_example.h"

namespace tonarik::testing::convert {

namespace fs = std::filesystem;

// The composer's worked example, as the window saves it.
inline const std::string WorkedExample = tonarik::CodeFileBytes(tonarik::testing::WorkedExampleCode).value();
inline constexpr std::string_view WorkedExampleNotes =
    "ド 中音域 #なし 4分\n"
    "ド 中音域 #なし 8分\n"
    "ミ 低音域 #なし 付点8分\n"
    "ファ 高音域 #あり 16分\n"
    "休 全\n"
    "休 付点8分\n";
// A hand edit: single blanks, "x" for "×", CR LF, a count ミ lacks.
inline const std::string HandEdited = tonarik::CodeFileBytes(u"4×6 *x3\r\n3×4　　1").value();
inline constexpr std::string_view HandEditedCode = "4×6　　*×3　　1　　\n";
inline constexpr std::string_view ProblemsWarning =
    "tonarik-convert: hand.txt: 問題が 1 か所あり、読めたところだけを使いました（一覧は --check）\n";

inline std::string ContentOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

inline void Write(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// A fresh folder with the fixture files, the program run in it by the shell.
class Folder {
 public:
  Folder() {
    std::string name = (fs::temp_directory_path() / "tonarik-convert-XXXXXX").string();
    if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp");
    m_path = name;
    Write(m_path / "good.txt", WorkedExample);
    Write(m_path / "hand.txt", HandEdited);
    Write(m_path / "utf8.txt",
          "\xEF\xBB\xBF"
          "5\xC3\x97\x35\r\n*\xC3\x97\x34");
    Write(m_path / "stdin", "");
  }
  ~Folder() { fs::remove_all(m_path); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const fs::path& path() const { return m_path; }

  // `arguments` go to the shell as written, after the redirections, so a
  // case may send standard output elsewhere; `before` goes before the
  // program (a limit the shell sets for it).
  Outcome run(std::string_view arguments, std::string_view input = {}, std::string_view before = {}) const {
    Write(m_path / "stdin", input);
    const std::string command = "cd '" + m_path.string() + "' && " + std::string(before) +
                                " '" TONARIK_CONVERT "' <stdin >stdout 2>stderr " + std::string(arguments);
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ContentOf(m_path / "stdout"), ContentOf(m_path / "stderr")};
  }

 private:
  fs::path m_path;
};

}  // namespace tonarik::testing::convert
