/*
 * Styles labels from a fixed table keyed by tag, and registers that lookup as the label class's
 * move hook.
 */
#include "ui/UILabel+DyeingAddtion.h"

#include <mutex>

bool applyDyeingStyle(platform::Label& label) {
  struct Style {
    long tag;
    double grey;
    double size;
  };
  static constexpr Style kStyles[] = {
      {10086, 34.0 / 255.0, 16},
      {10087, 153.0 / 255.0, 14},
      {10088, 153.0 / 255.0, 12},
      {10089, 34.0 / 255.0, 14},
  };
  // Tag 10087, for example, gets grey 153/255, which is 0.6, at size 14; an unlisted tag falls
  // through to false.
  for (const auto& s : kStyles) {
    if (s.tag != label.tag()) continue;
    label.setTextColor(platform::Color::white(s.grey));
    label.setFont(platform::Font::system(s.size));
    return true;
  }
  return false;
}

void installDyeingAddtion() {
  static std::once_flag once;
  std::call_once(once,
                 [] { platform::Label::setMoveExtension([](platform::Label& label) { applyDyeingStyle(label); }); });
}
