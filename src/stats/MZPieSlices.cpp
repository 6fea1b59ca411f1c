/*
 * Works out the shares of a pie, its largest slice and its touch mode, and writes the text in its
 * hole. share has to run first, because touchMode and showCentre read the percent it stores, not
 * the values. The labels live only in the centre view: showCentre finds them by tag, and
 * centreTexts reads them back the same way.
 */
#include "stats/MZPieSlices.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/ui/Label.h"

namespace MZPieSlices {

bool share(std::vector<MZPieItemData>& slices) {
  float sum = 0;
  for (const auto& s : slices) sum += static_cast<float>(s.value);
  // Tested before the division; on false the percents stay as they were.
  if (slices.empty() || sum == 0) return false;
  for (auto& s : slices) s.percent = static_cast<float>(s.value) / sum;
  return true;
}

std::size_t largest(const std::vector<MZPieItemData>& slices) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < slices.size(); ++i) {
    // Strictly greater, so the first of equal slices wins.
    if (slices[i].value > slices[best].value) best = i;
  }
  return best;
}

int touchMode(const std::vector<MZPieItemData>& slices) {
  for (const auto& s : slices) {
    // Comes before the thin slices: shares of 0.96, 0.02 and 0.02 give 2, not 1.
    if (s.percent > 0.9) return 2;
  }
  const auto small = std::count_if(slices.begin(), slices.end(), [](const MZPieItemData& s) { return s.percent < kThinShare; });
  return small >= 2 ? 1 : 0;
}

void showCentre(platform::View& centre, const std::vector<MZPieItemData>& slices, long index, const std::string& prompt,
                const std::string& noData) {
  const double w = centre.bounds().width(), h = centre.bounds().height();
  std::shared_ptr<platform::Label> labels[4];
  const double tops[] = {h / 2 - 36, h / 2 - 12, h / 2 + 12, h / 2 - 24};
  for (long tag = 1; tag <= 4; ++tag) {
    auto label = std::dynamic_pointer_cast<platform::Label>(centre.viewWithTag(tag));
    // Made on the first call and reused after that, so repeated calls do not stack labels.
    if (!label) {
      label = std::make_shared<platform::Label>(platform::Rect(0, tops[tag - 1], w, tag == 4 ? 48 : 24));
      label->setTag(tag);
      label->setTextAlignment(platform::TextAlignment::Center);
      label->setFont(platform::Font::system(16));
      centre.addSubview(label);
    }
    labels[tag - 1] = label;
  }
  if (index < 0 || static_cast<std::size_t>(index) >= slices.size()) {
    // The fourth label overlaps the other three, so the set not in use is emptied.
    for (int i = 0; i < 3; ++i) labels[i]->setText("");
    labels[3]->setNumberOfLines(0);
    labels[3]->setTextColor(platform::Color::rgb255(102, 102, 102));
    labels[3]->setText(index == -1 ? prompt : noData);
    return;
  }
  const auto& slice = slices[static_cast<std::size_t>(index)];
  char text[32];
  std::snprintf(text, sizeof text, "%0.1f%%", slice.percent * 100);
  labels[0]->setText(slice.name);
  labels[1]->setText(text);
  labels[2]->setText(slice.unit + ": " + std::to_string(slice.value));
  labels[3]->setText("");
}

std::vector<std::string> centreTexts(platform::View& centre) {
  std::vector<std::string> out;
  for (long tag = 1; tag <= 4; ++tag) {
    auto label = std::dynamic_pointer_cast<platform::Label>(centre.viewWithTag(tag));
    out.push_back(label ? label->text() : "");
  }
  return out;
}

}  // namespace MZPieSlices
