/*
 * Holds the title, images, badge text and tag of a tab as plain values. Setting one notifies
 * nobody, so a bar already showing the item must be rebuilt to pick it up.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"

namespace platform {

// What a tab shows in the tab bar.
class TabBarItem {
 public:
  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }
  std::shared_ptr<Image> image() const { return image_; }
  void setImage(std::shared_ptr<Image> i) { image_ = std::move(i); }
  // May be null; the tab bar then sets no separate image for the selected state.
  std::shared_ptr<Image> selectedImage() const { return selectedImage_; }
  void setSelectedImage(std::shared_ptr<Image> i) { selectedImage_ = std::move(i); }
  std::optional<std::string> badgeValue() const { return badge_; }
  void setBadgeValue(std::optional<std::string> b) { badge_ = std::move(b); }
  long tag() const { return tag_; }
  void setTag(long t) { tag_ = t; }

 private:
  std::string title_;
  std::shared_ptr<Image> image_;
  std::shared_ptr<Image> selectedImage_;
  std::optional<std::string> badge_;
  long tag_ = 0;
};

}  // namespace platform
