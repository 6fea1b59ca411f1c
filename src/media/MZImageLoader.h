#pragma once

#include <string>

#include "platform/ui/ImageLoader.h"

// The program's picture loader for image views: the disk cache first, else a download on the
// shared picture queue; decoding happens there too, so only the finished picture reaches the main
// loop. A downloaded picture is kept in the disk cache under its address.
class MZImageLoader : public platform::ImageLoader {
 public:
  void load(const std::string& url, Completion completion) override;
  // Makes it the loader every image view uses.
  static void install();
  // An address made from an empty one by adding a size ("" + "!160x160.jpg") names no picture:
  // the placeholder stays, with no request.
  static bool namesNoPicture(const std::string& url) { return url.empty() || url.front() == '!'; }

  static constexpr const char* kErrorDomain = "media.imageLoader";
};
