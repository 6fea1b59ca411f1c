#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageLoader.h"

namespace mztest {

// An image loader that answers only when the test says so; install() makes it the shared one.
class FakeImageLoader : public platform::ImageLoader {
 public:
  static std::shared_ptr<FakeImageLoader> install();

  void load(const std::string& url, Completion completion) override;
  // URLs asked for, in order (repeats included).
  const std::vector<std::string>& requests() const { return requests_; }
  std::size_t pendingCount() const { return pending_.size(); }
  // Answers every pending load of the URL; false when none is pending.
  bool finish(const std::string& url, std::shared_ptr<platform::Image> image);
  bool fail(const std::string& url, const std::string& message = "image load failed");

 private:
  std::vector<std::string> requests_;
  std::vector<std::pair<std::string, Completion>> pending_;
};

}  // namespace mztest
