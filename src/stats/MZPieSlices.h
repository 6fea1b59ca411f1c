#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/ui/View.h"
#include "stats/MZChartKit.h"

// What the fans and page-view pies share: the slices' shares, the largest slice, how a touch on a
// pie acts, and the four labels in its centre (tags 1 to 4 of its centre view).
namespace MZPieSlices {

// A slice under this share is too thin to touch: a touch on it opens the list of thin slices.
constexpr double kThinShare = 0.03;

// Gives every slice its share of the total; false when there is nothing to share (no slices, or
// values that add up to 0): the no-data state.
bool share(std::vector<MZPieItemData>& slices);
// The first of the largest slices; 0 for none.
std::size_t largest(const std::vector<MZPieItemData>& slices);
// How a touch acts: 2 when one slice is over 90% (a touch opens the list), 1 when two or more are
// thin, else 0.
int touchMode(const std::vector<MZPieItemData>& slices);
// The centre's labels: index -1 the prompt, -2 (or a slice that is not there) no data, else the
// slice's name, share and "<unit>: <value>".
void showCentre(platform::View& centre, const std::vector<MZPieItemData>& slices, long index, const std::string& prompt,
                const std::string& noData);
// The four labels of the centre, as shown.
std::vector<std::string> centreTexts(platform::View& centre);

}  // namespace MZPieSlices
