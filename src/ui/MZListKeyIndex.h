#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

// The keys a list holds, as sorted runs of (hash, place) pairs: whether a page's item repeats a key
// the list holds, or one before it on the page, is found by walking the page's hashes, sorted, beside
// the runs. A table probed at the places hashes decide costs more a key the longer the list (past
// the nearer caches, each probe misses them); sorting and walking read memory in order, so a key
// costs about the same at any length. A page's run is merged into the runs before it while they are
// not much longer, so a short page after a long list merges little, and a key is merged a few times
// in all.
class MZListKeyIndex {
 public:
  // Items with equal hashes have the same key only when these say so: `listed(place, i)` compares the
  // listed item at `place` with the page's item `i`, `earlier(j, i)` the page's items `j < i`.
  template <class Listed, class Earlier>
  struct Same {
    Listed listed;
    Earlier earlier;
  };

  void clear() { runs_.clear(); }

  // A page that the list appends from place `first` on, each item whose key is not held yet: answers
  // the page's items not taken (their key held, or taken before them on the page), in order, and
  // holds the keys of the others at the places they take. `listed`: the hashes of the items at places
  // before `first`, when the index holds none of them (it is clear): sorted with the page's as one
  // run, which is then the index, rather than sorted apart and merged.
  template <class Listed, class Earlier>
  std::vector<std::uint32_t> take(std::span<const std::uint32_t> hashes, std::size_t first,
                                  Same<Listed, Earlier> same, std::span<const std::uint32_t> listed = {}) {
    auto page = entriesOf(listed, hashes, first);
    // Where a page's hash meets a held one: (the page's sorted entry, the held item's place).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> meets;
    for (const auto& run : runs_) {
      if (run.size() <= kWalkedBeside * page.size()) {
        walkBeside(run, page, meets);
      } else {
        seekEach(run, page, meets);
      }
    }
    if (runs_.size() > 1) std::sort(meets.begin(), meets.end());
    // The page in its sorted order: an item alone with its hash and meeting none held is taken at
    // once; only items that share their hash are told apart by their keys, the first of a key taken
    // (the sort keeps the places' order within a hash, the listed ones first).
    std::vector<std::uint32_t> copies;
    std::size_t met = 0;
    for (std::size_t at = 0; at < page.size();) {
      const std::uint64_t hash = page[at] >> 32;
      std::size_t end = at + 1;
      while (end < page.size() && (page[end] >> 32) == hash) ++end;
      const std::size_t meetsFrom = met;
      while (met < meets.size() && meets[met].first < end) ++met;
      if (end - at == 1 && met == meetsFrom) {
        at = end;
        continue;
      }
      for (std::size_t g = at; g < end; ++g) {
        if (placeOf(page[g]) < first) continue;  // listed
        const std::uint32_t item = placeOf(page[g]) - static_cast<std::uint32_t>(first);
        bool repeated = false;
        for (std::size_t m = meetsFrom; !repeated && m < met; ++m) {
          repeated = meets[m].first == at && same.listed(meets[m].second, item);
        }
        for (std::size_t j = at; !repeated && j < g; ++j) {
          if (page[j] == kDropped) continue;
          const std::uint32_t place = placeOf(page[j]);
          repeated = place < first ? same.listed(place, item) : same.earlier(place - static_cast<std::uint32_t>(first), item);
        }
        if (repeated) {
          copies.push_back(item);
          page[g] = kDropped;
        }
      }
      at = end;
    }
    // The items taken move up over the copies before them.
    std::sort(copies.begin(), copies.end());
    if (!copies.empty()) {
      std::erase(page, kDropped);
      std::vector<std::uint32_t> copiesBefore(hashes.size());
      for (std::size_t i = 0, c = 0; i < copiesBefore.size(); ++i) {
        while (c < copies.size() && copies[c] < i) ++c;
        copiesBefore[i] = static_cast<std::uint32_t>(c);
      }
      // Listed entries and the page's lie mixed in hash order: which one comes cannot be foreseen, so
      // a listed one subtracts nothing rather than branching.
      for (auto& entry : page) {
        const std::uint32_t onPage = placeOf(entry) >= first;
        entry -= onPage * copiesBefore[onPage * (placeOf(entry) - first)];
      }
    }
    push(std::move(page));
    return copies;
  }

 private:
  static constexpr std::uint64_t kDropped = ~std::uint64_t{0};
  static std::uint32_t placeOf(std::uint64_t entry) { return static_cast<std::uint32_t>(entry); }

  // The entries of the items listed (places from 0) and of a page (places from `first`), hash above
  // place, sorted by hash; equal hashes stay in the places' order.
  std::vector<std::uint64_t> entriesOf(std::span<const std::uint32_t> listed, std::span<const std::uint32_t> page,
                                       std::size_t first) {
    const std::size_t n = listed.size() + page.size();
    std::vector<std::uint64_t> entries;
    entries.reserve(n);
    if (n < kSortedAlone) {
      for (std::size_t i = 0; i < listed.size(); ++i) entries.push_back((std::uint64_t{listed[i]} << 32) | i);
      for (std::size_t i = 0; i < page.size(); ++i) entries.push_back((std::uint64_t{page[i]} << 32) | (first + i));
      std::sort(entries.begin(), entries.end());  // places differ, so this is the same order
    } else if (n < kWideDigits) {
      sortByHash<8>(listed, page, first, entries);
    } else {
      sortByHash<11>(listed, page, first, entries);
    }
    return entries;
  }
  static constexpr std::size_t kSortedAlone = 64;
  // From this many keys a pass takes 11 bits of the hash (three passes, not four): the counts of
  // 2,048 digits cost little beside the keys, and each pass reads and writes every key.
  static constexpr std::size_t kWideDigits = 4096;

  // A radix sort of the hashes `Bits` at a time, lowest first: each pass reads one array in order and
  // writes a run for each digit into another, a cost a key that does not grow with the page. Stable,
  // so places stay in order within a hash. The digits are counted as the entries are made.
  template <int Bits>
  void sortByHash(std::span<const std::uint32_t> listed, std::span<const std::uint32_t> page, std::size_t first,
                  std::vector<std::uint64_t>& entries) {
    constexpr int kPasses = (32 + Bits - 1) / Bits;
    constexpr std::uint64_t kDigit = (std::uint64_t{1} << Bits) - 1;
    const std::size_t n = listed.size() + page.size();
    std::array<std::array<std::uint32_t, std::size_t{1} << Bits>, kPasses> counts{};
    const auto count = [&](std::span<const std::uint32_t> hashes, std::size_t from) {
      for (std::size_t i = 0; i < hashes.size(); ++i) {
        const std::uint64_t hash = hashes[i];
        entries.push_back((hash << 32) | (from + i));
        for (int pass = 0; pass < kPasses; ++pass) ++counts[static_cast<std::size_t>(pass)][(hash >> (Bits * pass)) & kDigit];
      }
    };
    count(listed, 0);
    count(page, first);
    for (int pass = 0; pass < kPasses; ++pass) {
      const int shift = 32 + Bits * pass;
      auto& starts = counts[static_cast<std::size_t>(pass)];
      if (starts[(entries[0] >> shift) & kDigit] == n) continue;  // one digit for all: already in order
      std::uint32_t sum = 0;
      for (auto& c : starts) sum += std::exchange(c, sum);
      std::uint64_t* const to = scratchFor(n);
      for (std::size_t i = 0; i < n; ++i) to[starts[(entries[i] >> shift) & kDigit]++] = entries[i];
      entries.swap(scratch_);
      entries.resize(n);  // the scratch may have been longer
    }
  }
  // The scratch, at least `n` long: made again rather than grown, since what it held is spent.
  std::uint64_t* scratchFor(std::size_t n) {
    if (scratch_.size() < n) scratch_ = std::vector<std::uint64_t>(n);
    return scratch_.data();
  }

  // A run not much longer than the page is walked beside it: each step moves along whichever of the
  // two is behind, chosen without a branch (which of two hashes is smaller cannot be foreseen, and a
  // guess missed costs more than the step). Only the meeting of equal hashes branches, and it is rare.
  // Each of the page's entries meeting a hash held is noted with the first entry of its group.
  static constexpr std::size_t kWalkedBeside = 16;
  static void walkBeside(const std::vector<std::uint64_t>& run, const std::vector<std::uint64_t>& page,
                         std::vector<std::pair<std::uint32_t, std::uint32_t>>& meets) {
    std::size_t i = 0, j = 0;
    while (i < run.size() && j < page.size()) {
      const std::uint64_t held = run[i] >> 32, hash = page[j] >> 32;
      if (held == hash) [[unlikely]] {
        noteMeets(run, i, page, j, meets);
        while (j < page.size() && (page[j] >> 32) == hash) ++j;
        continue;
      }
      const bool heldFirst = held < hash;
      i += heldFirst;
      j += !heldFirst;
    }
  }
  // A run far longer than the page: each of the page's hashes looked for in it.
  static void seekEach(const std::vector<std::uint64_t>& run, const std::vector<std::uint64_t>& page,
                       std::vector<std::pair<std::uint32_t, std::uint32_t>>& meets) {
    std::size_t i = 0;
    for (std::size_t j = 0; j < page.size() && i < run.size(); ++j) {
      if (j > 0 && (page[j] >> 32) == (page[j - 1] >> 32)) continue;  // its group's first was looked for
      i = seek(run, i, page[j] & ~std::uint64_t{0xffffffff});
      if (i < run.size() && (run[i] >> 32) == (page[j] >> 32)) noteMeets(run, i, page, j, meets);
    }
  }
  // The held places of the hash of `page[j]`, the first of its group, from `run[i]` on.
  static void noteMeets(const std::vector<std::uint64_t>& run, std::size_t i, const std::vector<std::uint64_t>& page,
                        std::size_t j, std::vector<std::pair<std::uint32_t, std::uint32_t>>& meets) {
    const std::uint64_t hash = page[j] >> 32;
    for (; i < run.size() && (run[i] >> 32) == hash; ++i) meets.emplace_back(static_cast<std::uint32_t>(j), placeOf(run[i]));
  }

  // The first entry of `run` from `from` on not below `target`: looked for in growing steps, then
  // halved, so a page much shorter than a run reads a few of its entries a key, not all of them.
  static std::size_t seek(const std::vector<std::uint64_t>& run, std::size_t from, std::uint64_t target) {
    std::size_t low = from, high = from, step = 1;
    while (high < run.size() && run[high] < target) {
      low = high + 1;
      high += step;
      step *= 2;
    }
    const auto end = run.begin() + static_cast<std::ptrdiff_t>(std::min(high, run.size()));
    return static_cast<std::size_t>(std::lower_bound(run.begin() + static_cast<std::ptrdiff_t>(low), end, target) -
                                    run.begin());
  }

  // Each run more than twice as long as the one after it: at most a few dozen runs, and each entry
  // merged again only when the runs after it have grown to its run's length. The merge, too, takes
  // from either run without a branch.
  void push(std::vector<std::uint64_t> run) {
    if (run.empty()) return;
    runs_.push_back(std::move(run));
    while (runs_.size() > 1 && runs_[runs_.size() - 2].size() <= 2 * runs_.back().size()) {
      auto& older = runs_[runs_.size() - 2];
      const auto& newer = runs_.back();
      const std::size_t n = older.size() + newer.size();
      std::uint64_t* const to = scratchFor(n);
      std::size_t i = 0, j = 0, k = 0;
      while (i < older.size() && j < newer.size()) {
        const bool newerFirst = newer[j] < older[i];
        to[k++] = newerFirst ? newer[j] : older[i];
        j += newerFirst;
        i += !newerFirst;
      }
      k = static_cast<std::size_t>(std::copy(older.begin() + static_cast<std::ptrdiff_t>(i), older.end(), to + k) - to);
      std::copy(newer.begin() + static_cast<std::ptrdiff_t>(j), newer.end(), to + k);
      older.swap(scratch_);
      older.resize(n);
      runs_.pop_back();
    }
  }

  std::vector<std::vector<std::uint64_t>> runs_;
  // The other side of a sort's pass and of a merge, kept between pages.
  std::vector<std::uint64_t> scratch_;
};
