/*
 * Finds the public, writable data members of singleton classes by reading header text with regular
 * expressions and brace counting, without a real parser. A header is first blanked, so that
 * comments, literals and preprocessor lines cannot mislead the later steps while line numbers stay
 * true. Each class head found in it has its body cut into member declarations; if one of these is
 * a shared accessor, the public ones are tested for being a field. The folder check feeds the
 * sorted headers of the given folders through the same steps.
 */
#include "tests/architecture/SingletonFieldCheck.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>

namespace mztest {

namespace {

namespace fs = std::filesystem;

// The text with comments and the contents of string and character literals blanked, newlines kept
// so that offsets still give line numbers.
std::string blanked(const std::string& text) {
  std::string out = text;
  enum { Code, Line, Block, String, Char } state = Code;
  // Decisions are taken from `text` and blanks go into `out`, so a character already blanked still
  // counts when its neighbour is judged.
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    switch (state) {
      case Code:
        if (c == '/' && next == '/') state = Line, out[i] = ' ';
        else if (c == '/' && next == '*') state = Block, out[i] = ' ';
        else if (c == '"') state = String;
        else if (c == '\'') state = Char;
        break;
      case Line:
        if (c == '\n') state = Code;
        else out[i] = ' ';
        break;
      case Block:
        // Both characters of the closing mark are consumed here. Left to the next round, the slash
        // could pair with a following slash or star and open another comment.
        if (c == '*' && next == '/') out[i] = out[i + 1] = ' ', ++i, state = Code;
        else if (c != '\n') out[i] = ' ';
        break;
      case String:
      case Char:
        // An escape takes the next character with it, so in \"a\\\"b\" the middle quote does not
        // end the literal. A newline after the backslash is left alone to keep the line count.
        if (c == '\\') {
          out[i] = ' ';
          if (i + 1 < out.size() && text[i + 1] != '\n') out[++i] = ' ';
        } else if ((state == String && c == '"') || (state == Char && c == '\'')) {
          state = Code;
        } else if (c != '\n') {
          out[i] = ' ';
        }
        break;
    }
  }
  // Preprocessor lines declare nothing.
  std::istringstream lines(out);
  std::string line, kept;
  while (std::getline(lines, line)) {
    const auto first = line.find_first_not_of(" \t");
    // Done after the comments are gone. A brace or a class head inside a macro would otherwise
    // upset the depth counts and the search for classes.
    if (first != std::string::npos && line[first] == '#') line.assign(line.size(), ' ');
    kept += line + "\n";
  }
  return kept;
}

std::size_t lineAt(const std::string& text, std::size_t offset) {
  // Lines count from 1: offset 0 gives 1, and an offset just after the third newline gives 4.
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

std::string trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// Template argument lists removed, innermost first.
std::string withoutTemplateArguments(std::string s) {
  static const std::regex inner("<[^<>;{}]*>");
  // Each pass removes the lists that hold no further list, until a pass changes nothing.
  // `std::map<int, std::vector<long>> rows` loses `<long>` first and the outer list next, leaving
  // `std::map` and `rows`. The space put in keeps neighbouring words apart.
  for (std::string before; before != s;) before = s, s = std::regex_replace(s, inner, " ");
  return s;
}

// Parenthesised lists removed, innermost first.
std::string withoutParameters(std::string s) {
  static const std::regex inner("\\([^()]*\\)");
  for (std::string before; before != s;) before = s, s = std::regex_replace(s, inner, " ");
  return s;
}

bool startsWithWord(const std::string& s, const char* word) {
  const std::string w(word);
  // The character after the word must not continue an identifier, so `constexpr` does not start
  // with the word `const`. The cast is needed because isalnum is undefined for negative char
  // values.
  return s.compare(0, w.size(), w) == 0 && (s.size() == w.size() || !(std::isalnum(static_cast<unsigned char>(s[w.size()])) || s[w.size()] == '_'));
}

struct Member {
  // The declaration without its `;`, the content of any braces outside parentheses reduced to
  // `{}`.
  std::string text;
  // Where the first character that is not a space stands in the blanked text; it gives the
  // reported line.
  std::size_t offset;
  bool isPublic;
};

// The member declarations at the top level of a class body [begin, end), with their access.
std::vector<Member> membersOf(const std::string& text, std::size_t begin, std::size_t end, bool publicFirst) {
  std::vector<Member> members;
  bool isPublic = publicFirst;
  std::string current;
  std::size_t start = begin;
  // Braces, colons and semicolons inside parentheses belong to the declaration around them: `void
  // tell(int times = {});` stays one member.
  int parens = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const char c = text[i];
    if (current.empty() && std::isspace(static_cast<unsigned char>(c))) {
      start = i + 1;
      continue;
    }
    if (c == '(') ++parens;
    if (c == ')') --parens;
    if (c == '{' && parens == 0) {
      // A function body, a nested type, or a braced initializer: skip to its end.
      int depth = 0;
      // Jumps to the matching brace, so that nothing inside a nested type or a function is taken
      // for a member of this class.
      std::size_t j = i;
      for (; j < end; ++j) {
        if (text[j] == '{') ++depth;
        if (text[j] == '}' && --depth == 0) break;
      }
      const std::string head = trimmed(current);
      // A body follows a parameter list; a lambda in an initializer (after `=`) is no body.
      const bool initializer = withoutParameters(withoutTemplateArguments(head)).find('=') != std::string::npos &&
                               !std::regex_search(head, std::regex("\\boperator\\b"));
      const bool body = !head.empty() && !initializer &&
                        (head.back() == ')' || std::regex_search(head, std::regex("\\)\\s*(const|override|final|noexcept|->[^=]*|\\s)*$")));
      current += "{}";
      i = j;
      // A function body ends its declaration without a `;`, so the text is dropped here, or it
      // would run into the next member. A nested type or a braced initializer goes on to its own
      // `;`.
      if (body) {
        current.clear();
        start = i + 1;
      }
      continue;
    }
    // Both neighbours are looked at so that neither half of a `::` passes for the colon of an
    // access label. Other single colons, as in a constructor's initializer list, stay in the text.
    if (c == ':' && parens == 0 && (i + 1 >= end || text[i + 1] != ':') && (i == begin || text[i - 1] != ':')) {
      const std::string label = trimmed(current);
      if (label == "public" || label == "private" || label == "protected") {
        isPublic = label == "public";
        current.clear();
        start = i + 1;
        continue;
      }
    }
    if (c == ';' && parens == 0) {
      members.push_back({trimmed(current), start, isPublic});
      current.clear();
      start = i + 1;
      continue;
    }
    current += c;
  }
  return members;
}

bool isSingleton(const std::vector<Member>& members) {
  // The empty parentheses are part of the pattern: in `static std::shared_ptr<Hub> shared()` the
  // type does not match, since `<` follows it, but the method does. Access is not asked, so a
  // private accessor marks a singleton too.
  static const std::regex accessor("\\b(shared\\w*|share\\w*Instance)\\s*\\(\\s*\\)");
  return std::any_of(members.begin(), members.end(), [](const Member& m) {
    return startsWithWord(m.text, "static") && std::regex_search(m.text, accessor);
  });
}

// The name of the field `declaration` declares; empty when it declares none that others could write.
std::string fieldName(const std::string& declaration) {
  for (const char* skipped : {"static", "using", "typedef", "friend", "template", "enum", "struct", "class", "union",
                              "virtual", "explicit", "inline", "constexpr", "const", "operator", "~"}) {
    // A destructor needs the second test: in `~Bag` a letter follows the `~`, which startsWithWord
    // refuses.
    if (startsWithWord(declaration, skipped) || declaration.rfind(skipped, 0) == 0 && std::string(skipped) == "~") return {};
  }
  // Must come before the cut at `=` below, which would turn `Bag& operator=(...)` into `Bag&
  // operator` and report a field named operator.
  if (std::regex_search(declaration, std::regex("\\boperator\\b"))) return {};
  // Template arguments go first because the `(` in `std::function<void(int)> done` would make the
  // field look like a function. The signal test next to it reads the full declaration, since it
  // needs the `<`.
  const std::string bare = withoutTemplateArguments(declaration);
  if (std::regex_search(declaration, std::regex("^\\s*(platform::)?(Signal|Observable)\\s*<"))) return {};
  // The declarator before any initializer.
  std::string declarator = bare.substr(0, std::min(bare.find('='), bare.find('{')));
  if (declarator.find('(') != std::string::npos) return {};  // a function
  // Catches a const that is not the first word, as in `int const x` or `T* const p`.
  if (std::regex_search(declarator, std::regex("\\bconst\\b"))) return {};
  std::smatch name;
  // Takes the last word before any array brackets: `int seen[4]` gives `seen`.
  if (!std::regex_search(declarator, name, std::regex("([A-Za-z_]\\w*)\\s*(\\[[^\\]]*\\]\\s*)*$"))) return {};
  // A declaration of a single word is no field (a macro, a label).
  if (trimmed(declarator) == name[1].str()) return {};
  return name[1];
}

}  // namespace

std::vector<SingletonFieldCheck::Field> SingletonFieldCheck::fieldsIn(const std::string& original, const std::string& path) {
  const std::string text = blanked(original);
  std::vector<Field> fields;
  static const std::regex head("\\b(class|struct)\\s+(\\w+)\\s*(final\\s*)?(:[^;{]*)?\\{");
  // A match ends at the opening brace, so the search goes on inside the body and nested classes
  // are judged by themselves. A forward declaration has no brace and does not match.
  for (auto it = std::sregex_iterator(text.begin(), text.end(), head); it != std::sregex_iterator(); ++it) {
    const auto& match = *it;
    const std::size_t open = static_cast<std::size_t>(match.position(0) + match.length(0));
    int depth = 1;
    std::size_t close = open;
    // Starts inside the body at depth 1 and stops one past the matching brace, which is why the
    // body passed on ends at close - 1.
    for (; close < text.size() && depth > 0; ++close) {
      if (text[close] == '{') ++depth;
      if (text[close] == '}') --depth;
    }
    const auto members = membersOf(text, open, close - 1, match[1] == "struct");
    if (!isSingleton(members)) continue;
    for (const auto& member : members) {
      if (!member.isPublic) continue;
      const auto name = fieldName(member.text);
      if (name.empty()) continue;
      fields.push_back({path + ":" + std::to_string(lineAt(text, member.offset)), match[2], name});
    }
  }
  return fields;
}

std::vector<SingletonFieldCheck::Field> SingletonFieldCheck::check(const fs::path& root, const std::vector<std::string>& tops) {
  std::vector<std::string> headers;
  for (const auto& top : tops) {
    // recursive_directory_iterator throws on a folder that does not exist, so a missing top is
    // passed over.
    if (!fs::exists(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      if (entry.is_regular_file() && entry.path().extension() == ".h") headers.push_back(fs::relative(entry.path(), root).generic_string());
    }
  }
  // Directory iteration has no fixed order; sorting makes the result the same from run to run.
  std::sort(headers.begin(), headers.end());
  std::vector<Field> fields;
  for (const auto& header : headers) {
    std::ifstream in(root / header);
    std::stringstream text;
    text << in.rdbuf();
    auto found = fieldsIn(text.str(), header);
    fields.insert(fields.end(), found.begin(), found.end());
  }
  return fields;
}

}  // namespace mztest
