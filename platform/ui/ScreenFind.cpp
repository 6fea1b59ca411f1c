#include "platform/ui/ScreenText.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "platform/ui/ScreenLookup.h"
#include "platform/ui/ScreenReading.h"

// Finding what a command names on the printed screen.
namespace platform::screen {

using reading::trimmed;
using reading::withoutMarks;
using Kind = ScreenElement::Kind;

std::string ScreenText::text() const {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

namespace {

// The words inside "(button 关闭)": what a view that shows none is named by; nothing for a role alone.
std::string spokenName(const std::string& label) {
  const auto bare = withoutMarks(label);
  if (bare.size() < 2 || bare.front() != '(' || bare.back() != ')') return {};
  const auto space = bare.find(' ');
  return space == std::string::npos ? std::string() : bare.substr(space + 1, bare.size() - space - 2);
}

}  // namespace

const ScreenElement* ScreenText::find(const std::string& numberOrLabel) const {
  int number = 0;
  const auto* end = numberOrLabel.data() + numberOrLabel.size();
  if (auto [p, ec] = std::from_chars(numberOrLabel.data(), end, number); ec == std::errc() && p == end) {
    if (number >= 1 && static_cast<std::size_t>(number) <= elements.size()) return &elements[static_cast<std::size_t>(number) - 1];
    return nullptr;
  }
  for (const auto& e : elements) {
    if (e.label == numberOrLabel) return &e;
  }
  // A field by its placeholder or value, a selected tab or segment without its mark, a view that
  // shows no words by the name a reader hears for it ("关闭" for "(button 关闭)").
  for (const auto& e : elements) {
    if (e.label == "field: (" + numberOrLabel + ")" || e.label == "field: " + numberOrLabel ||
        withoutMarks(e.label) == numberOrLabel || spokenName(e.label) == numberOrLabel) {
      return &e;
    }
  }
  // A row by its title, its first field, when no other row starts so.
  const auto rows = rowsNamed(numberOrLabel);
  return rows.size() == 1 ? rows.front() : nullptr;
}

std::vector<const ScreenElement*> ScreenText::rowsNamed(const std::string& name) const {
  std::vector<const ScreenElement*> out;
  if (name.empty()) return out;
  for (const auto& e : elements) {
    if (e.kind != Kind::Row) continue;
    // The first field that is not a count or a rank (a row may start "1 | 陈小姐 (龙井常客) | ...");
    // a name stands alone or before a note of its own in brackets.
    const auto label = withoutMarks(e.label);
    std::size_t start = 0;
    while (true) {
      auto end = label.find(" | ", start);
      const auto field = label.substr(start, end == std::string::npos ? std::string::npos : end - start);
      const bool count = !field.empty() && std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (count && end != std::string::npos && field != name) {
        start = end + 3;
        continue;
      }
      if (field == name || field.compare(0, name.size() + 2, name + " (") == 0) out.push_back(&e);
      break;
    }
  }
  return out;
}

std::shared_ptr<ScrollView> ScreenText::listHolding(const std::string& target) const {
  std::set<const View*> known;
  for (const auto& l : lists) {
    if (auto v = l.lock()) known.insert(v.get());
  }
  auto listAround = [&](std::shared_ptr<View> v) -> std::shared_ptr<ScrollView> {
    for (; v; v = v->superview()) {
      if (known.count(v.get())) return std::static_pointer_cast<ScrollView>(v);
    }
    return nullptr;
  };
  if (const auto* e = find(target)) {
    if (auto list = listAround(e->view.lock())) return list;
  }
  for (const auto& l : lists) {
    auto list = l.lock();
    if (!list) continue;
    for (const auto& v : findViews<View>(list)) {
      if (v->isVisibleInTree() && trimmed(v->displayedText()) == target) return listAround(v);
    }
  }
  return nullptr;
}

std::optional<std::string> ScreenText::ambiguity(const std::string& name) const {
  const auto rows = rowsNamed(name);
  if (rows.size() < 2) return std::nullopt;
  std::vector<std::string> named;
  for (const auto* r : rows) named.push_back(std::to_string(r->number) + " " + r->label);
  return "\"" + name + "\" is ambiguous: rows " + quotedList(named) + " all start so; name one by its number";
}

bool ScreenText::isCovered(const std::string& label) const {
  return std::find(covered.begin(), covered.end(), label) != covered.end() || untouchedBecause(label);
}

std::optional<std::string> ScreenText::untouchedBecause(const std::string& label) const {
  for (const auto& [name, why] : untouched) {
    if (name == label) return why;
  }
  return std::nullopt;
}

bool ScreenText::contains(const std::string& needle) const {
  for (const auto& l : lines) {
    if (l.find(needle) != std::string::npos) return true;
  }
  return false;
}

std::string ScreenText::summary() const {
  std::vector<std::string> labels;
  for (const auto& e : elements) labels.push_back(std::to_string(e.number) + " " + e.label);
  return (title.empty() ? std::string() : "screen \"" + title + "\"; ") + "elements: " + quotedList(labels);
}

}  // namespace platform::screen
