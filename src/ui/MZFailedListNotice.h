#pragma once

#include <functional>
#include <memory>

namespace platform {
class Button;
class View;
}  // namespace platform

// What a list without a pull says where its rows would be when a read failed and left none: a
// failure is no empty list, so the empty text must not show, and a tap on the words asks again.
class MZFailedListNotice {
 public:
  static constexpr const char* kText = "列表未能读取，点击重试";

  // Says it in `place`, where the rows or the empty text would be; a tap runs `retry`.
  void show(const std::shared_ptr<platform::View>& place, std::function<void()> retry);
  void hide();

 private:
  std::shared_ptr<platform::Button> button_;
  // Shared with the button's action, so a tap after its owner went finds no dangling owner.
  std::shared_ptr<std::function<void()>> retry_;
};
