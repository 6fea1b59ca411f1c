#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ScreenReading.h"
#include "platform/ui/View.h"

// The check beside the display's own rules for what it prints: a text printed where a person cannot
// read it, because a bar drawn later lies over it or its colour hardly differs from what lies under
// it.
namespace platform::screen {

// How much two colours differ to the eye: the ratio of their relative luminances (1 to 21).
double contrastRatio(Color a, Color b);
// "hidden: \"<text>\" lies under <bar> in <where>" and "illegible: \"<text>\" <colour> on <colour>
// (contrast 1.1) in <where>" for each text in sight under `root`.
std::vector<std::string> unreadableTexts(const std::shared_ptr<View>& root, const reading::Sight& sight,
                                         const std::string& where);

}  // namespace platform::screen
