/*
 * Keeps two optional numbers in each cell's attachments and feeds them to the cell class through
 * two hooks, one run after layout and one asked for margins. An unset number leaves the cell's
 * standard result alone.
 */
#include "ui/UITableViewCell+LeftInsetAddition.h"

#include <any>
#include <mutex>
#include <string>

namespace {

constexpr const char* kSparatorXKey = "mz.sparatorX";
constexpr const char* kSpace2LeftKey = "mz.space2Left";

std::optional<float> read(const platform::View& view, const char* key) {
  const auto& values = view.attachments();
  auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  // The pointer form of any_cast gives null for a value of another type instead of throwing, so
  // such an entry reads as unset.
  const float* v = std::any_cast<float>(&it->second);
  return v ? std::optional<float>(*v) : std::nullopt;
}

void write(platform::View& view, const char* key, std::optional<float> value) {
  if (value)
    view.attachments()[key] = *value;
  else
    view.attachments().erase(key);
}

}  // namespace

std::optional<float> sparatorX(platform::TableViewCell& cell) { return read(cell, kSparatorXKey); }
void setSparatorX(platform::TableViewCell& cell, std::optional<float> x) { write(cell, kSparatorXKey, x); }
std::optional<float> space2Left(platform::TableViewCell& cell) { return read(cell, kSpace2LeftKey); }
void setSpace2Left(platform::TableViewCell& cell, std::optional<float> x) {
  write(cell, kSpace2LeftKey, x);
  // The value takes effect only in the layout hook, so a new layout has to be requested.
  cell.setNeedsLayout();
}

void applyLeftInsetAddition(platform::TableViewCell& cell) {
  const auto left = space2Left(cell);
  if (!left) return;
  auto image = cell.imageView();
  auto title = cell.textLabel();
  if (image->frame().width() != 0) {
    // With the image at 15, the title at 60 and space2Left 20, both move by 5, to 20 and 65,
    // keeping their gap. The shift is measured from the current position, so a second run moves
    // nothing.
    const double d = *left - image->frame().minX();
    image->setFrame(image->frame().offsetBy(d, 0));
    title->setFrame(title->frame().offsetBy(d, 0));
  } else {
    title->setFrame(title->frame().offsetBy(*left - title->frame().minX(), 0));
  }
}

std::optional<platform::EdgeInsets> leftInsetLayoutMargins(const platform::TableViewCell& cell) {
  const auto x = read(cell, kSparatorXKey);
  if (!x) return std::nullopt;
  return platform::EdgeInsets{0, *x, 0, 0};
}

void installLeftInsetAddition() {
  static std::once_flag once;
  std::call_once(once, [] {
    platform::TableViewCell::setLayoutExtension(applyLeftInsetAddition);
    platform::TableViewCell::setLayoutMarginsExtension(leftInsetLayoutMargins);
  });
}
