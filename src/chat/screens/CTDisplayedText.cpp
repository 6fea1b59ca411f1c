#include "chat/screens/CTDisplayedText.h"

#include <algorithm>
#include <memory>
#include <optional>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "chat/screens/CTEmoticons.h"

namespace {

using Units = std::vector<CTDisplayedText::Unit>;

constexpr const char16_t* kUrlPattern =
    uR"(((http|ftp|https)://)(([a-zA-Z0-9\._-]+\.[a-zA-Z]{2,6})|([0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}))(:[0-9]{1,4})*(/[a-zA-Z0-9\&%_\./-~-]*)?)";
constexpr const char16_t* kAnchorPattern = u"<a [^>]*>.*?</a>";

std::u16string toU16(const std::string& utf8) {
  auto s = icu::UnicodeString::fromUTF8(utf8);
  return std::u16string(s.getBuffer(), static_cast<std::size_t>(s.length()));
}

std::string toUtf8(std::u16string_view text) {
  std::string out;
  icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())).toUTF8String(out);
  return out;
}

const icu::RegexPattern* compiled(const std::u16string& pattern) {
  UErrorCode status = U_ZERO_ERROR;
  icu::RegexPattern* p = icu::RegexPattern::compile(icu::UnicodeString(pattern.data(), static_cast<int32_t>(pattern.size())), 0, status);
  if (U_FAILURE(status)) {
    delete p;
    return nullptr;
  }
  return p;
}

const icu::RegexPattern* emoticonPattern() {
  static const std::unique_ptr<const icu::RegexPattern> pattern([] {
    std::u16string alternatives;
    for (const auto& code : CTEmoticons::codes()) {
      if (!alternatives.empty()) alternatives += u'|';
      alternatives += u"\\Q" + toU16(code) + u"\\E";
    }
    return compiled(alternatives);
  }());
  return pattern.get();
}

const icu::RegexPattern* urlPattern() {
  static const std::unique_ptr<const icu::RegexPattern> pattern(compiled(kUrlPattern));
  return pattern.get();
}

const icu::RegexPattern* anchorPattern() {
  static const std::unique_ptr<const icu::RegexPattern> pattern(compiled(kAnchorPattern));
  return pattern.get();
}

std::vector<CTRange> matches(const icu::RegexPattern* pattern, const icu::UnicodeString& text) {
  std::vector<CTRange> out;
  if (!pattern) return out;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> m(pattern->matcher(text, status));
  if (U_FAILURE(status)) return out;
  while (m->find(status) && U_SUCCESS(status)) {
    const auto start = m->start(status);
    const auto end = m->end(status);
    if (U_FAILURE(status)) break;
    out.push_back({static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)});
  }
  return out;
}

std::u16string lower(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return out;
}

// Moves a position of the text across a replacement of `removed` units at `at` by `inserted`:
// after it, by the difference; inside it, to the replacement's end.
std::size_t shifted(std::size_t x, std::size_t at, std::size_t removed, std::size_t inserted) {
  if (x <= at) return x;
  if (x >= at + removed) return x - removed + inserted;
  return at + inserted;
}

CTRange shifted(CTRange r, std::size_t at, std::size_t removed, std::size_t inserted) {
  if (r.empty()) return r;
  const auto start = shifted(r.location, at, removed, inserted);
  const auto end = std::max(start, shifted(r.end(), at, removed, inserted));
  return {start, end - start};
}

}  // namespace

CTDisplayedText CTDisplayedText::build(const std::string& original, const Looks& looks) {
  CTDisplayedText d;
  d.looks = looks;
  if (original.empty()) return d;
  const icu::UnicodeString source = icu::UnicodeString::fromUTF8(original);
  const std::u16string src(source.getBuffer(), static_cast<std::size_t>(source.length()));
  d.rangeArr = matches(emoticonPattern(), source);
  d.urlMatchArr = matches(urlPattern(), source);
  d.htmlMatchArr = matches(anchorPattern(), source);
  d.text = src;
  d.units.assign(src.size(), Unit{});

  // Replaces a stretch of the displayed text, keeping the links found so far where they were.
  auto replace = [&d](std::size_t at, std::size_t removed, const std::u16string& with, Unit look) {
    d.text.replace(at, removed, with);
    d.units.erase(d.units.begin() + static_cast<std::ptrdiff_t>(at), d.units.begin() + static_cast<std::ptrdiff_t>(at + removed));
    d.units.insert(d.units.begin() + static_cast<std::ptrdiff_t>(at), with.size(), look);
    for (auto& r : d.urlRangeArr) r = shifted(r, at, removed, with.size());
    d.htmlRange = shifted(d.htmlRange, at, removed, with.size());
  };

  // Anchors: the first becomes a link to its href, every one shows its inner text.
  for (std::size_t i = 0; i < d.htmlMatchArr.size(); ++i) {
    const auto m = d.htmlMatchArr[i];
    const std::u16string anchor = src.substr(m.location, m.length);
    std::u16string inner;
    const auto open = anchor.find(u'>');
    const auto close = anchor.find(u"</a>");
    if (open != std::u16string::npos && close != std::u16string::npos && close > open) inner = anchor.substr(open + 1, close - open - 1);
    const auto at = d.text.find(anchor);
    if (at == std::u16string::npos) continue;
    replace(at, anchor.size(), inner, Unit{i == 0, 0});
    if (i != 0) continue;
    d.htmlRange = inner.empty() ? CTRange{at, 0} : CTRange{at, inner.size()};
    const auto hrefStart = anchor.find(u"=\"");
    const auto hrefEnd = anchor.find(u"\">");
    if (hrefStart != std::u16string::npos && hrefEnd != std::u16string::npos && hrefEnd >= hrefStart + 2) {
      d.htmlUrl = toUtf8(std::u16string_view(anchor).substr(hrefStart + 2, hrefEnd - hrefStart - 2));
    }
  }
  if (d.htmlRange.empty()) d.htmlRange = {};

  // Web addresses: each match takes the first occurrence not taken yet (the second one of a
  // repeated address), unless it lies inside an anchor.
  for (const auto& m : d.urlMatchArr) {
    const std::u16string url = src.substr(m.location, m.length);
    auto at = d.text.find(url);
    if (at != std::u16string::npos) {
      const CTRange first{at, url.size()};
      if (std::find(d.urlRangeArr.begin(), d.urlRangeArr.end(), first) != d.urlRangeArr.end()) {
        const auto rest = lower(std::u16string_view(d.text).substr(first.end()));
        const auto again = rest.find(lower(url));
        at = again == std::u16string::npos ? std::u16string::npos : first.end() + again;
      }
    }
    bool inAnchor = false;
    for (const auto& a : d.htmlMatchArr) {
      if (m.location >= a.location && m.location < a.end() && m.end() < a.end()) inAnchor = true;
    }
    if (inAnchor || at == std::u16string::npos) continue;
    d.urlRangeArr.push_back({at, url.size()});
    for (std::size_t k = at; k < at + url.size(); ++k) d.units[k].link = true;
  }

  // Emoticon codes: each becomes one placeholder character carrying its picture.
  for (const auto& m : d.rangeArr) {
    const std::u16string code = src.substr(m.location, m.length);
    const auto number = CTEmoticons::numberOfCode(toUtf8(code));
    const auto at = d.text.find(code);
    if (!number || at == std::u16string::npos) continue;
    replace(at, code.size(), std::u16string(1, kPlaceholder), Unit{false, *number});
  }
  return d;
}

platform::AttributedText CTDisplayedText::attributed(CTRange touched, platform::Color touchColor) const {
  platform::AttributedText runs;
  std::size_t i = 0;
  while (i < text.size()) {
    const Unit look = units[i];
    const bool inTouched = touched.contains(static_cast<long>(i));
    std::size_t j = i + 1;
    if (look.picture == 0) {
      while (j < text.size() && units[j] == look && touched.contains(static_cast<long>(j)) == inTouched) ++j;
    }
    platform::TextRun run;
    run.text = toUtf8(std::u16string_view(text).substr(i, j - i));
    run.font = looks.font;
    run.color = look.link ? (inTouched ? touchColor : looks.urlColor) : looks.nomalColor;
    run.underline = look.link;
    if (look.picture != 0) {
      run.placeholder = platform::RunPlaceholder{kPictureWidth, 1, 0};
      run.attributes["imageName"] = CTEmoticons::imageName(look.picture);
    }
    runs.push_back(std::move(run));
    i = j;
  }
  return runs;
}

std::string CTDisplayedText::utf8(CTRange range) const {
  if (range.location >= text.size()) return {};
  return toUtf8(std::u16string_view(text).substr(range.location, range.length));
}
