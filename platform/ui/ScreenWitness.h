#pragma once

#include <string>
#include <vector>

#include "platform/ui/ScreenPicture.h"
#include "platform/ui/ScreenTextParts.h"

// The check that compares a print with the picture of the same screen, drawn and recorded for it:
// a witness that shares none of the display's rules for what a person sees, only what it printed.
namespace platform::screen {

// Both ways:
// - printed, not seen: "hidden: \"<text>\" lies under <view> in <where>", "hidden: [n label] ..."
//   (its frame outside the box it is read in, or under what is drawn later), "illegible: \"<text>\"
//   #fg on #bg (contrast 1.1) in <where>";
// - seen, not printed: "unprinted: \"<text>\" drawn by <view> ...", "unprinted: <view> \"<texts>\"
//   takes a touch but has no number ...", "unprinted: tick <picture> drawn in [n label] ...";
// - marks: "colour-only: [n label] drawn in #c beside its peers in #c, printed without a mark" (a
//   state drawn by colour alone among buttons alike; not among a panel's actions, which hold a
//   cancel) and "mismarked: [n label] printed ticked
//   where no tick is drawn".
// Toasts hide nothing; alerts' own buttons, what lies under a modal view or is seen through a
// shade, and characters over a picture are left to the print.
std::vector<std::string> witnessWarnings(const ScreenText& screen, const parts::Shown& shown, const reading::Sight& sight,
                                         const Window& window, const Drawing& drawing);

}  // namespace platform::screen
