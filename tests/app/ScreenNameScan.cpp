#include "tests/app/ScreenNameScan.h"

#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace apptest {

namespace {

namespace fs = std::filesystem;

struct Scope {
  std::string name;    // the class, struct or namespace; for a function body, the class it is a member of
  bool type = false;   // a class, struct or namespace (where a constant belongs)
};

struct Call {
  std::vector<std::string> args;
  std::vector<std::string> classes;  // the named scopes around the call, innermost first
  int line = 0;
};

struct SourceFile {
  fs::path path;
  std::map<std::string, std::string> constants;  // kName -> value (see `Definitions`), as this file defines them
  std::vector<Call> calls;
};

// The text with comments blanked out (newlines kept), so braces and keywords in them count for nothing.
std::string withoutComments(const std::string& text) {
  std::string code = text;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code[i] == '"' || code[i] == '\'') {
      const char quote = code[i];
      for (++i; i < code.size() && code[i] != quote && code[i] != '\n'; ++i) {
        if (code[i] == '\\') ++i;
      }
    } else if (code.compare(i, 2, "//") == 0) {
      for (; i < code.size() && code[i] != '\n'; ++i) code[i] = ' ';
    } else if (code.compare(i, 2, "/*") == 0) {
      const auto end = code.find("*/", i + 2);
      const auto stop = end == std::string::npos ? code.size() : end + 2;
      for (; i < stop; ++i) {
        if (code[i] != '\n') code[i] = ' ';
      }
      --i;
    }
  }
  return code;
}

std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The arguments of the call whose '(' is at `open`, split at the top-level commas.
std::vector<std::string> argumentsAt(const std::string& code, std::size_t open) {
  std::vector<std::string> args;
  std::string current;
  int depth = 0;
  for (std::size_t i = open + 1; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"' || c == '\'') {
      const auto start = i;
      for (++i; i < code.size() && code[i] != c; ++i) {
        if (code[i] == '\\') ++i;
      }
      current += code.substr(start, i - start + 1);
      continue;
    }
    if (c == '(' || c == '{' || c == '[') ++depth;
    if (c == ')' || c == '}' || c == ']') {
      if (depth == 0) break;
      --depth;
    }
    if (c == ',' && depth == 0) {
      args.push_back(trim(current));
      current.clear();
      continue;
    }
    current += c;
  }
  args.push_back(trim(current));
  return args;
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Where a call to the registry's `instantiate`, or to a local wrapper of it, starts at `at`: the
// position of its '('. The wrappers take the forms `instantiate<Screen>(...)` and
// `instantiateAny(...)`, so a name that begins with "instantiate" and an optional template argument
// list both count.
std::optional<std::size_t> instantiateCallAt(const std::string& code, std::size_t at) {
  static const std::string name = "instantiate";
  if (code.compare(at, name.size(), name) != 0 || (at > 0 && isWordChar(code[at - 1]))) return std::nullopt;
  auto i = at + name.size();
  while (i < code.size() && isWordChar(code[i])) ++i;
  while (i < code.size() && std::isspace(static_cast<unsigned char>(code[i]))) ++i;
  if (i < code.size() && code[i] == '<') {
    int depth = 0;
    for (; i < code.size(); ++i) {
      if (code[i] == '<') ++depth;
      if (code[i] == '>' && --depth == 0) break;
      if (code[i] == ';' || code[i] == '{') return std::nullopt;  // a comparison, not a template
    }
    if (i == code.size()) return std::nullopt;
    ++i;
    while (i < code.size() && std::isspace(static_cast<unsigned char>(code[i]))) ++i;
  }
  if (i >= code.size() || code[i] != '(') return std::nullopt;
  return i;
}

// What the sources define: every constant by its owner ("MZFoo::kName", a literal's text after a
// quote, or the name of the constant it stands for) and each class's bases.
struct Definitions {
  std::map<std::string, std::set<std::string>> constants;
  std::map<std::string, std::vector<std::string>> bases;
};

std::string lastName(const std::string& qualified) {
  const auto at = qualified.rfind("::");
  return at == std::string::npos ? qualified : qualified.substr(at + 2);
}

SourceFile read(const fs::path& path, Definitions& defs) {
  std::ifstream in(path);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string code = withoutComments(buffer.str());

  static const std::regex typeHead(R"re(\b(?:class|struct|namespace)\s+(\w+)\s*(?:final\s*)?(?::([^(){}]*))?$)re");
  static const std::regex base(R"re(((?:\w+::)*\w+)\s*(?:<[^<>]*>)?\s*(?:,|$))re");
  static const std::regex anonymousNamespace(R"re(\bnamespace\s*$)re");
  static const std::regex memberHead(R"re((\w+)::~?\w+\s*\()re");
  static const std::regex constant(
      R"re(constexpr\s+const\s+char\s*\*\s*(?:const\s+)?(k\w+)\s*=\s*("(?:[^"\\]|\\.)*"|(?:\w+::)*k\w+)\s*$)re");

  SourceFile file{path, {}, {}};
  std::vector<Scope> stack;
  std::size_t segment = 0;
  int line = 1;
  std::smatch m;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '\n') ++line;
    if (c == '"' || c == '\'') {
      for (++i; i < code.size() && code[i] != c; ++i) {
        if (code[i] == '\\') ++i;
      }
      continue;
    }
    if (c == '{') {
      const std::string head = code.substr(segment, i - segment);
      Scope scope;
      const bool maybeType = head.find("class") != std::string::npos || head.find("struct") != std::string::npos ||
                             head.find("namespace") != std::string::npos;
      if (maybeType && std::regex_search(head, m, typeHead)) {
        scope = {m[1], true};
        const std::string bases = m[2];
        for (std::sregex_iterator it(bases.begin(), bases.end(), base), end; it != end; ++it)
          defs.bases[scope.name].push_back(lastName((*it)[1]));
      } else if (maybeType && std::regex_search(head, m, anonymousNamespace)) {
        scope = {"", true};
      } else if (head.find("::") != std::string::npos && std::regex_search(head, m, memberHead)) {
        scope = {m[1], false};
      }
      stack.push_back(scope);
      segment = i + 1;
    } else if (c == '}') {
      if (!stack.empty()) stack.pop_back();
      segment = i + 1;
    } else if (c == ';') {
      const std::string statement = code.substr(segment, i - segment);
      if (statement.find("constexpr") != std::string::npos && std::regex_search(statement, m, constant)) {
        file.constants[m[1]] = m[2];
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
          if (it->type && !it->name.empty()) {
            defs.constants[it->name + "::" + std::string(m[1])].insert(m[2]);
            break;
          }
        }
      }
      segment = i + 1;
    } else if (const auto open = instantiateCallAt(code, i)) {
      Call call{argumentsAt(code, *open), {}, line};
      for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (!it->name.empty()) call.classes.push_back(it->name);
      }
      file.calls.push_back(std::move(call));
    }
  }
  return file;
}

// The text of `owner::name`, through the owner's bases and constants that stand for others; none
// when the sources give it no single value.
std::optional<std::string> lookUp(const Definitions& defs, const std::string& owner, const std::string& name, int depth = 0) {
  if (depth > 8) return std::nullopt;
  auto it = defs.constants.find(owner + "::" + name);
  if (it == defs.constants.end()) {
    auto bases = defs.bases.find(owner);
    if (bases == defs.bases.end()) return std::nullopt;
    for (const auto& b : bases->second) {
      if (auto found = lookUp(defs, b, name, depth + 1)) return found;
    }
    return std::nullopt;
  }
  if (it->second.size() != 1) return std::nullopt;
  const auto& value = *it->second.begin();
  if (value.front() == '"') return value.substr(1, value.size() - 2);
  const auto at = value.rfind("::");
  return at == std::string::npos ? lookUp(defs, owner, value, depth + 1)
                                 : lookUp(defs, lastName(value.substr(0, at)), value.substr(at + 2), depth + 1);
}

}  // namespace

ScreenScan scanScreenNames(const fs::path& root) {
  Definitions defs;
  std::map<fs::path, SourceFile> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    files.emplace(entry.path(), read(entry.path(), defs));
  }
  std::set<std::string> owners;
  for (const auto& [name, values] : defs.constants) owners.insert(name.substr(0, name.find("::")));
  for (const auto& [name, bases] : defs.bases) owners.insert(name);

  static const std::regex literal(R"re(^"((?:[^"\\]|\\.)*)"$)re");
  static const std::regex qualifiedName(R"re(^(?:\w+::)*(\w+)::(k\w+)$)re");
  static const std::regex bareName(R"re(^k\w+$)re");

  ScreenScan scan;
  for (const auto& [path, file] : files) {
    const auto where = [&](const Call& call) { return fs::relative(path, root).string() + ":" + std::to_string(call.line); };
    // A constant of the file itself or of its header, else of the classes around the call.
    auto bare = [&](const Call& call, const std::string& name) -> std::optional<std::string> {
      auto header = path;
      header.replace_extension(".h");
      const SourceFile* own = &file;
      const SourceFile* headerFile = files.count(header) ? &files.at(header) : nullptr;
      for (const auto* source : {own, headerFile}) {
        if (!source) continue;
        auto own = source->constants.find(name);
        if (own == source->constants.end()) continue;
        const auto& value = own->second;
        if (value.front() == '"') return value.substr(1, value.size() - 2);
        const auto at = value.rfind("::");
        if (at != std::string::npos) return lookUp(defs, lastName(value.substr(0, at)), value.substr(at + 2));
      }
      for (const auto& owner : call.classes) {
        if (auto found = lookUp(defs, owner, name)) return found;
      }
      return std::nullopt;
    };
    for (const auto& call : file.calls) {
      if (call.args.size() != 2) {
        scan.computed.push_back(where(call));
        continue;
      }
      std::optional<std::string> values[2];
      bool computed = false;
      for (int a = 0; a < 2; ++a) {
        const auto& arg = call.args[a];
        std::smatch m;
        if (std::regex_match(arg, m, literal)) {
          values[a] = m[1];
        } else if (std::regex_match(arg, m, qualifiedName)) {
          // A type parameter or a variable's member names no scope the sources give constants to.
          if (!owners.count(m[1])) computed = true;
          values[a] = lookUp(defs, m[1], m[2]);
        } else if (std::regex_match(arg, bareName)) {
          values[a] = bare(call, arg);
        } else {
          computed = true;
        }
      }
      if (computed) {
        scan.computed.push_back(where(call));
      } else {
        // A constant the scan cannot resolve keeps its name behind a "?": the registry has no such screen.
        scan.screens.push_back({values[0].value_or("?" + call.args[0]), values[1].value_or("?" + call.args[1]), where(call)});
      }
    }
  }
  return scan;
}

}  // namespace apptest
