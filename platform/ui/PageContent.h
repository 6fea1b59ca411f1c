#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// A view that shows a document a person reads and whose links they follow (the web view), as the
// text display reads it: this layer does not know the web layer built above it.
class PageContent {
 public:
  virtual ~PageContent() = default;
  virtual std::string pageTitle() const = 0;
  // The visible text, one block a line.
  virtual std::string pageText() const = 0;
  // The links' visible texts, in document order.
  virtual std::vector<std::string> pageLinks() const = 0;
  // Follows the n-th link as a tap on it would; false when there is no such link.
  virtual bool followPageLink(std::size_t index) = 0;
};

}  // namespace platform
