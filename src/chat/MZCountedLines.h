#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Which message lines of one conversation its stored row has counted, judged by each message's own
// id, not by the order lines came in: a line older than the row's newest may still be new (a push
// that was on the wire while the newest was re-sent), and a line the row counted before a restart
// may come again. Kept beside the row it counts, bounded: the ids above a floor, at most kMaxIds;
// past that the oldest leaves and the floor rises to it, and a line at or below the floor is taken
// as counted (it is older than kMaxIds counted lines of its conversation).
class MZCountedLines {
 public:
  static constexpr std::size_t kMaxIds = 256;

  // Nothing counted: every line with an id is new.
  MZCountedLines() = default;
  // A row without a record (the server's list wrote it, or an earlier version): its newest message
  // and everything older are in its count.
  static MZCountedLines below(std::int64_t newest);
  // The record of a stored row whose newest message id is `rowNewest`. A record left by another
  // row state (the row's message rewritten by the server's list) or one that does not read is not
  // trusted: the row's newest decides, as for a row without one. Nothing when neither the record
  // nor the row has an id to judge by.
  static std::optional<MZCountedLines> ofRow(std::optional<std::span<const std::uint8_t>> stored, std::int64_t rowNewest);
  // The same rule for a record already read from the row (nothing: none, or one that did not read).
  static std::optional<MZCountedLines> ofRecord(std::optional<MZCountedLines> record, std::int64_t rowNewest);

  // The stored form, and its reading: nothing when the bytes are not a record this writes (the
  // compact form) or an earlier version wrote (64-bit words).
  std::vector<std::uint8_t> encode() const;
  static std::optional<MZCountedLines> decode(std::span<const std::uint8_t> bytes);

  bool counted(std::int64_t id) const;
  // Records the line `id` (above 0); false when it was counted already.
  bool take(std::int64_t id);
  std::int64_t newest() const { return newest_; }
  std::int64_t floor() const { return floor_; }
  std::size_t size() const { return ids_.size(); }

 private:
  std::int64_t newest_ = 0;  // the newest id taken: the row's message id when the record was written
  std::int64_t floor_ = 0;   // ids at or below it are counted
  std::vector<std::int64_t> ids_;  // counted ids above the floor, ascending
};
