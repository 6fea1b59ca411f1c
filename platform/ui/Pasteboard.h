/*
 * Holds a text and a picture side by side: setting one leaves the other as it was, and reset()
 * empties both. The constructor is private, so callers go through general().
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"

namespace platform {

// The general pasteboard: what was copied last.
class Pasteboard {
 public:
  static Pasteboard& general();

  std::optional<std::string> string() const { return string_; }
  void setString(std::optional<std::string> s) { string_ = std::move(s); }
  std::shared_ptr<Image> image() const { return image_; }
  void setImage(std::shared_ptr<Image> i) { image_ = std::move(i); }
  void reset() {
    string_.reset();
    image_.reset();
  }

 private:
  Pasteboard() = default;
  std::optional<std::string> string_;
  std::shared_ptr<Image> image_;
};

}  // namespace platform
