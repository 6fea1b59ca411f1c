#include "account/screens/MZAdminLevelView.h"

#include "platform/graphics/ImageCodec.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {
constexpr const char* kChoiceTitles[] = {"普通管理员", "高级管理员", "客服"};
}

std::shared_ptr<MZAdminLevelView> MZAdminLevelView::loadFromNib() {
  std::shared_ptr<MZAdminLevelView> view(new MZAdminLevelView(platform::Rect(0, 0, 243, 132)));
  std::weak_ptr<MZAdminLevelView> weakView = view;
  for (int n = 1; n <= 3; ++n) {
    const double top = (n - 1) * 44.0;
    auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(0, top, 243, 44));
    button->setTag(n);
    button->setTitle(std::string(kChoiceTitles[n - 1]));
    button->setTitleColor(platform::Color::rgb255(80, 80, 80));
    button->addAction(platform::kTouchUpInside, [weakView](platform::Control& sender) {
      if (auto me = weakView.lock()) me->levelBtnAction(static_cast<platform::Button&>(sender));
    });
    view->addSubview(button);
    // The tick is drawn only on the chosen level, as the mark's highlighted picture; the mark lies
    // in the level's button, the row a person reads it in.
    auto checked = platform::ImageCodec::named(kCheckedImage);
    auto mark = std::make_shared<platform::ImageView>(nullptr, checked ? *checked : nullptr);
    mark->setFrame(platform::Rect(211, 12, 20, 20));
    mark->setTag(100 + n);
    mark->setUserInteractionEnabled(false);
    button->addSubview(mark);
  }
  view->splitView = std::make_shared<platform::View>(platform::Rect(0, 44, 243, 0.5));
  view->splitView2 = std::make_shared<platform::View>(platform::Rect(0, 88, 243, 0.5));
  for (const auto& split : {view->splitView, view->splitView2}) {
    split->setBackgroundColor(platform::Color::rgb255(232, 233, 235));
    view->addSubview(split);
  }
  return view;
}

void MZAdminLevelView::markChoice(long markTag) {
  for (long tag = 101; tag <= 103; ++tag) {
    if (auto mark = std::dynamic_pointer_cast<platform::ImageView>(viewWithTag(tag))) mark->setHighlighted(tag == markTag);
  }
}

void MZAdminLevelView::levelBtnAction(platform::Button& button) {
  // The mark is the only tick: a picture set on the button would stay on a level no longer chosen.
  markChoice(100 + button.tag());
  level = static_cast<std::int32_t>(button.tag() - 1);
}

void MZAdminLevelView::setCurrentLevel(std::int32_t code) {
  markChoice(101 + code);
  level = code;
}
