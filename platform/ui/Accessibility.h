#pragma once

#include <any>
#include <string>

#include "platform/ui/View.h"

// What a view is to a reader who cannot see it: the name of a view that shows no words (a picture
// button, a colour swatch) and whether it is drawn greyed out (an ended voucher, still touchable
// but shown as spent). Kept beside the view, as the screens set them only here and there.
namespace platform::accessibility {

inline constexpr const char* kLabelKey = "accessibility.label";
inline constexpr const char* kDimmedKey = "accessibility.dimmed";

inline void setLabel(View& view, std::string label) { view.attachments()[kLabelKey] = std::move(label); }

inline std::string label(const View& view) {
  const auto it = view.attachments().find(kLabelKey);
  const auto* text = it == view.attachments().end() ? nullptr : std::any_cast<std::string>(&it->second);
  return text ? *text : std::string();
}

inline void setDimmed(View& view, bool dimmed) {
  if (dimmed) view.attachments()[kDimmedKey] = true;
  else view.attachments().erase(kDimmedKey);
}

inline bool isDimmed(const View& view) { return view.attachments().count(kDimmedKey) > 0; }

}  // namespace platform::accessibility
