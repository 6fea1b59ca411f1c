/*
 * Pulls picture addresses, colours and readable text out of HTML and of the reports sent by the
 * editing page. The functions keep no state and can be called in any order. Malformed input ends
 * in a shorter list, an empty optional or undecoded text, and is not reported as an error.
 */
#include "media/editor/EditorText.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

#include "platform/foundation/UrlEncoding.h"

namespace editor_text {

namespace {

// The search goes on after the inserted text, so a replacement is not searched again. The searched
// text must not be empty, or the loop would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

std::vector<std::string> pictureAddresses(const std::string& html) {
  // A scan rather than a pattern: each src is looked for within its own img tag only (an img
  // without src must not borrow the src of a later element), and the work stays linear.
  std::vector<std::string> urls;
  const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  const std::size_t n = html.size();
  for (std::size_t at = html.find('<'); at != std::string::npos && at < n; at = html.find('<', at + 1)) {
    // White space must follow the name, so a tag such as <image> is passed over.
    if (at + 4 >= n || lower(html[at + 1]) != 'i' || lower(html[at + 2]) != 'm' || lower(html[at + 3]) != 'g' ||
        !space(html[at + 4])) {
      continue;
    }
    std::size_t i = at + 4;
    std::optional<std::string> src;
    while (i < n && html[i] != '>') {
      if (space(html[i]) || html[i] == '/') {
        ++i;
        continue;
      }
      const std::size_t nameStart = i;
      while (i < n && !space(html[i]) && html[i] != '=' && html[i] != '>') ++i;
      std::string name = html.substr(nameStart, i - nameStart);
      std::transform(name.begin(), name.end(), name.begin(), lower);
      while (i < n && space(html[i])) ++i;
      // An attribute without a value: the loop goes on with the next name or ends at the bracket.
      if (i >= n || html[i] != '=') continue;
      ++i;
      while (i < n && space(html[i])) ++i;
      std::string value;
      bool quoted = false;
      if (i < n && (html[i] == '"' || html[i] == '\'')) {
        const char quote = html[i];
        // A '>' inside the quotes does not end the tag. Without a closing quote the value runs to
        // the end of the text.
        const auto close = html.find(quote, i + 1);
        const std::size_t stop = close == std::string::npos ? n : close;
        value = html.substr(i + 1, stop - i - 1);
        i = stop == n ? n : stop + 1;
        quoted = true;
      } else {
        const std::size_t valueStart = i;
        while (i < n && !space(html[i]) && html[i] != '>') ++i;
        value = html.substr(valueStart, i - valueStart);
      }
      // The first quoted src wins. The whole name is compared, so data-src does not count.
      if (name == "src" && quoted && !src) src = std::move(value);
    }
    if (src) urls.push_back(std::move(*src));
    // Continues behind this tag, so a '<' inside an attribute value starts no new one.
    at = std::min(i, n - 1);
  }
  return urls;
}

std::string decodeURLFormat(const std::string& text) {
  // Plus signs go first: "a+b%2Bc" becomes "a b%2Bc" and then "a b+c". In the other order the
  // escaped plus would turn into a space too.
  const std::string spaced = replaceAll(text, "+", " ");
  auto decoded = platform::percentDecode(spaced);
  return decoded ? *decoded : spaced;
}

std::optional<platform::Color> colorFromCss(const std::string& text) {
  int values[3];
  std::size_t at = 0;
  for (int& value : values) {
    while (at < text.size() && !std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    if (at >= text.size()) return std::nullopt;
    long read = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
      // The cap keeps a long run of digits from overflowing the long or the int it is stored in.
      read = std::min<long>(read * 10 + (text[at] - '0'), 100000);
      ++at;
    }
    value = static_cast<int>(read);
  }
  return platform::Color::rgb(values[0] / 255.0, values[1] / 255.0, values[2] / 255.0, 1);
}

}  // namespace editor_text
