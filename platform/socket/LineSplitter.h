#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Result.h"

namespace platform {

// Cuts a byte stream into lines that end with CR LF. Bytes go in as they come off the wire, in
// chunks of any size; whole lines come out without their terminator. A lone CR or LF is data.
//
// A line may be at most `maxLineBytes` long, terminator included. As soon as the bytes seen make
// that impossible the splitter fails, keeps the lines cut before the long one, and takes nothing
// more, so a peer that never sends CR LF cannot make it grow without bound.
class LineSplitter {
 public:
  static constexpr std::size_t kDefaultMaxLineBytes = 50'000;

  explicit LineSplitter(std::size_t maxLineBytes = kDefaultMaxLineBytes);

  Result<void> feed(std::string_view bytes);

  bool hasLine() const { return !lines_.empty(); }
  std::optional<std::string> nextLine();

  std::size_t lineCount() const { return lines_.size(); }
  // Bytes of lines cut but not taken yet (terminators not counted).
  std::size_t completeBytes() const { return completeBytes_; }
  // Bytes of the unfinished line at the end of what was fed.
  std::size_t partialBytes() const { return partial_.size(); }
  std::size_t maxLineBytes() const { return maxLineBytes_; }
  bool failed() const { return failed_; }

  // Forgets everything, the failure included.
  void clear();

 private:
  Error tooLong() const;

  std::size_t maxLineBytes_;
  std::string partial_;
  std::deque<std::string> lines_;
  std::size_t completeBytes_ = 0;
  bool failed_ = false;
};

}  // namespace platform
