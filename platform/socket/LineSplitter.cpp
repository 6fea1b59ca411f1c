#include "platform/socket/LineSplitter.h"

#include "platform/socket/SocketError.h"

namespace platform {

namespace {
constexpr std::string_view kTerminator = "\r\n";
}

LineSplitter::LineSplitter(std::size_t maxLineBytes) : maxLineBytes_(maxLineBytes < 2 ? 2 : maxLineBytes) {}

Error LineSplitter::tooLong() const {
  return socketError(SocketErrorCode::LineTooLong,
                     "A line from the server is longer than " + std::to_string(maxLineBytes_) + " bytes.");
}

Result<void> LineSplitter::feed(std::string_view bytes) {
  if (failed_) return tooLong();
  // A CR at the end of the previous chunk may pair with an LF at the start of this one.
  std::size_t scanFrom = partial_.empty() ? 0 : partial_.size() - 1;
  partial_.append(bytes);

  std::size_t start = 0;
  for (;;) {
    const std::size_t end = partial_.find(kTerminator, scanFrom);
    if (end == std::string::npos) break;
    const std::size_t length = end - start;
    if (length + kTerminator.size() > maxLineBytes_) {
      failed_ = true;
      break;
    }
    completeBytes_ += length;
    lines_.emplace_back(partial_, start, length);
    start = end + kTerminator.size();
    scanFrom = start;
  }
  partial_.erase(0, start);
  if (failed_) {
    partial_.clear();
    return tooLong();
  }

  // Fail as soon as the unfinished line can no longer fit, not only once its CR LF arrives: the
  // outcome then depends only on the bytes, never on how they were cut into chunks.
  const bool endsWithCR = !partial_.empty() && partial_.back() == '\r';
  const std::size_t smallestFinish = partial_.size() + (endsWithCR ? 1 : 2);
  if (!partial_.empty() && smallestFinish > maxLineBytes_) {
    failed_ = true;
    partial_.clear();
    return tooLong();
  }
  return success();
}

std::optional<std::string> LineSplitter::nextLine() {
  if (lines_.empty()) return std::nullopt;
  std::string line = std::move(lines_.front());
  lines_.pop_front();
  completeBytes_ -= line.size();
  return line;
}

void LineSplitter::clear() {
  partial_.clear();
  lines_.clear();
  completeBytes_ = 0;
  failed_ = false;
}

}  // namespace platform
