#include "chat/MZCountedLines.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// Two stored forms. The one written: a form byte, then unsigned LEB128 varints: the newest id, the
// newest less the floor, then each id less the one before it (the first less the floor). A busy
// conversation's ids lie close together, so most take one or two bytes: the record of 256 ids is a
// few hundred bytes rather than 2 KB, and the conversation's row stays small enough that a burst's
// commits rewrite a few pages of rows, not one page per row or two. Its length is never a multiple
// of 8: where it would be, the form byte says a zero byte of padding follows it.
// The one read as well: little-endian 64-bit words (the newest id, the floor, the ids ascending),
// as earlier versions wrote it, always a multiple of 8 bytes long.
constexpr std::size_t kWord = 8;
constexpr std::uint8_t kCompact = 1, kCompactPadded = 2;

std::uint64_t littleEndian(std::uint64_t bits) {
  if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(bits);
  return bits;
}

std::int64_t word(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, bytes.data() + at * kWord, kWord);
  return static_cast<std::int64_t>(littleEndian(bits));
}

void putVarint(std::vector<std::uint8_t>& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

// Reads one varint at `at` and moves past it; nothing when it runs off the end, is longer than a
// 64-bit value needs or ends in a zero byte after others (a form this never writes).
std::optional<std::uint64_t> varint(std::span<const std::uint8_t> bytes, std::size_t& at) {
  std::uint64_t value = 0;
  for (unsigned shift = 0; at < bytes.size() && shift < 64; shift += 7) {
    const std::uint8_t byte = bytes[at++];
    if (shift == 63 && byte > 1) return std::nullopt;
    value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
    if ((byte & 0x80) == 0) {
      if (byte == 0 && shift > 0) return std::nullopt;
      return value;
    }
  }
  return std::nullopt;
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
  std::vector<std::uint8_t> out;
  out.reserve(1 + 2 * 10 + ids_.size() * 3);
  out.push_back(kCompact);
  putVarint(out, static_cast<std::uint64_t>(newest_));
  putVarint(out, static_cast<std::uint64_t>(newest_ - floor_));
  std::int64_t before = floor_;
  for (const auto id : ids_) {
    putVarint(out, static_cast<std::uint64_t>(id - before));
    before = id;
  }
  if (out.size() % kWord == 0) {
    out.front() = kCompactPadded;
    out.insert(out.begin() + 1, 0);
  }
  return out;
}

std::optional<MZCountedLines> MZCountedLines::decode(std::span<const std::uint8_t> bytes) {
  MZCountedLines lines;
  // Each id after the first, checked as it is read: ascending, above the floor, none above the newest.
  auto add = [&lines](std::int64_t id) {
    if (id <= (lines.ids_.empty() ? lines.floor_ : lines.ids_.back()) || id > lines.newest_ || lines.ids_.size() == kMaxIds) return false;
    lines.ids_.push_back(id);
    return true;
  };
  if (bytes.size() % kWord == 0) {
    if (bytes.size() < 2 * kWord || bytes.size() > (2 + kMaxIds) * kWord) return std::nullopt;
    lines.newest_ = word(bytes, 0);
    lines.floor_ = word(bytes, 1);
    if (lines.floor_ < 0 || lines.newest_ < lines.floor_) return std::nullopt;
    const auto count = bytes.size() / kWord - 2;
    lines.ids_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      if (!add(word(bytes, 2 + i))) return std::nullopt;
    }
    return lines;
  }
  std::size_t at = 1;
  if (bytes[0] == kCompactPadded) {
    // Padded only where the record would otherwise be read as words.
    if (bytes.size() < 2 || bytes[1] != 0 || (bytes.size() - 1) % kWord != 0) return std::nullopt;
    at = 2;
  } else if (bytes[0] != kCompact) {
    return std::nullopt;
  }
  const auto newest = varint(bytes, at);
  const auto below = varint(bytes, at);
  if (!newest || !below || *newest > static_cast<std::uint64_t>(INT64_MAX) || *below > *newest) return std::nullopt;
  lines.newest_ = static_cast<std::int64_t>(*newest);
  lines.floor_ = lines.newest_ - static_cast<std::int64_t>(*below);
  std::int64_t before = lines.floor_;
  while (at < bytes.size()) {
    const auto step = varint(bytes, at);
    // A step of 0 or past the newest is no record this writes.
    if (!step || *step == 0 || *step > static_cast<std::uint64_t>(lines.newest_ - before)) return std::nullopt;
    before += static_cast<std::int64_t>(*step);
    if (!add(before)) return std::nullopt;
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
