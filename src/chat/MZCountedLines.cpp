#include "chat/MZCountedLines.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Little-endian 64-bit integers: the newest id, the floor, then the ids ascending. A record is
// read and written again for every pushed line of its conversation, so each word is copied whole
// rather than byte by byte.
constexpr std::size_t kWord = 8;

std::uint64_t littleEndian(std::uint64_t bits) {
  if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(bits);
  return bits;
}

void put(std::uint8_t* at, std::int64_t value) {
  const auto bits = littleEndian(static_cast<std::uint64_t>(value));
  std::memcpy(at, &bits, kWord);
}

std::int64_t get(std::span<const std::uint8_t> bytes, std::size_t word) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, bytes.data() + word * kWord, kWord);
  return static_cast<std::int64_t>(littleEndian(bits));
}

}  // namespace

MZCountedLines MZCountedLines::below(std::int64_t newest) {
  MZCountedLines lines;
  lines.newest_ = std::max<std::int64_t>(newest, 0);
  lines.floor_ = lines.newest_;
  return lines;
}

std::optional<MZCountedLines> MZCountedLines::ofRow(std::optional<std::span<const std::uint8_t>> stored, std::int64_t rowNewest) {
  return ofRecord(stored ? decode(*stored) : std::nullopt, rowNewest);
}

std::optional<MZCountedLines> MZCountedLines::ofRecord(std::optional<MZCountedLines> record, std::int64_t rowNewest) {
  if (record && record->newest_ == rowNewest) return record;
  if (rowNewest <= 0) return std::nullopt;
  return below(rowNewest);
}

std::vector<std::uint8_t> MZCountedLines::encode() const {
  std::vector<std::uint8_t> out((2 + ids_.size()) * kWord);
  put(out.data(), newest_);
  put(out.data() + kWord, floor_);
  for (std::size_t i = 0; i < ids_.size(); ++i) put(out.data() + (2 + i) * kWord, ids_[i]);
  return out;
}

std::optional<MZCountedLines> MZCountedLines::decode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % kWord != 0 || bytes.size() < 2 * kWord || bytes.size() > (2 + kMaxIds) * kWord) return std::nullopt;
  MZCountedLines lines;
  lines.newest_ = get(bytes, 0);
  lines.floor_ = get(bytes, 1);
  if (lines.floor_ < 0 || lines.newest_ < lines.floor_) return std::nullopt;
  const auto count = bytes.size() / kWord - 2;
  lines.ids_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto id = get(bytes, 2 + i);
    // Ascending, above the floor, none above the newest.
    if (id <= (lines.ids_.empty() ? lines.floor_ : lines.ids_.back()) || id > lines.newest_) return std::nullopt;
    lines.ids_.push_back(id);
  }
  return lines;
}

bool MZCountedLines::counted(std::int64_t id) const {
  return id <= floor_ || std::binary_search(ids_.begin(), ids_.end(), id);
}

bool MZCountedLines::take(std::int64_t id) {
  if (counted(id)) return false;
  ids_.insert(std::upper_bound(ids_.begin(), ids_.end(), id), id);
  if (ids_.size() > kMaxIds) {
    floor_ = ids_.front();
    ids_.erase(ids_.begin());
  }
  newest_ = std::max(newest_, id);
  return true;
}
