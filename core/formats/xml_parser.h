#pragma once
// One expat parser over a whole XML text in memory, with a handler for each
// element's start and end and for its text. A start handler that refuses
// stops the parse and gives its reason, placed where the element starts.
// Built only with expat (TONARIK_HAVE_EXPAT).

#include <optional>
#include <string>
#include <string_view>

struct XML_ParserStruct;

namespace tonarik {

class XmlParser {
 public:
  XmlParser();
  ~XmlParser();
  XmlParser(const XmlParser&) = delete;
  XmlParser& operator=(const XmlParser&) = delete;

  using StartHandler = std::optional<std::u16string> (*)(void* context, const char* name, const char** attributes);
  using TextHandler = void (*)(void* context, std::string_view text);
  using EndHandler = void (*)(void* context);

  // The reason the text is refused, "3行5列: …", or nothing when it parsed.
  // A document that declares entities is refused, so none is ever expanded.
  std::optional<std::u16string> parse(std::string_view text, void* context, StartHandler start, TextHandler onText,
                                      EndHandler end);

  // Whether the text handler is called: a reader that wants the text of
  // few elements saves the calls for the blanks between all the others.
  void wantText(bool wanted);

  // Handlers of a class with start(name, attributes), text(data) and end().
  template <typename Handlers>
  std::optional<std::u16string> parse(std::string_view text, Handlers& handlers) {
    return parse(
        text, &handlers,
        [](void* context, const char* name, const char** attributes) {
          return static_cast<Handlers*>(context)->start(name, attributes);
        },
        [](void* context, std::string_view data) { static_cast<Handlers*>(context)->text(data); },
        [](void* context) { static_cast<Handlers*>(context)->end(); });
  }

 private:
  void refuse(std::u16string reason);
  static void onEntityDeclaration(void* self, const char*, int, const char*, int, const char*, const char*, const char*,
                                  const char*);
  static void onStart(void* data, const char* name, const char** attributes);
  static void onEnd(void* data, const char*);
  static void onText(void* data, const char* text, int length);

  XML_ParserStruct* m_parser;
  void* m_context = nullptr;
  StartHandler m_start = nullptr;
  TextHandler m_textHandler = nullptr;
  EndHandler m_end = nullptr;
  std::optional<std::u16string> m_refusal;
};

}  // namespace tonarik
