#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/foundation/Completion.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoopCheck.h"
#include "platform/foundation/Result.h"
#include "ui/MZListKeyHash.h"

// What a list screen shows besides its rows.
enum class MZListState {
  Loading,      // nothing to show yet; the first page is on its way
  Empty,        // the server has nothing: the screen shows its placeholder
  Content,      // rows
  Refreshing,   // rows, and page 1 asked again (pull to refresh, or the server after the cache)
  LoadingMore,  // rows, and the next page asked
  Failed,       // nothing to show, and the last request failed
};

// One request of a list: 1-based page, page size, and the search keyword (empty: the whole list).
struct MZListRequest {
  std::size_t page = 1;
  std::size_t pageSize = 20;
  std::string keyword;
  // Page 1 asked again (a pull): a source that answers from a stored page asks the server instead,
  // or a pull would only show again what is shown.
  bool again = false;
};

// The skeleton of a list screen's data: the cache first, then the server; pull to refresh, load
// more and search; one state value; rows made from the items by a pure builder. Every request
// gets a new generation and a reply is taken only while its generation is the newest, so a slow
// reply never overwrites the answer to a newer request. Main loop only.
template <class Item, class Rows = std::vector<Item>>
class MZListLoader : public std::enable_shared_from_this<MZListLoader<Item, Rows>> {
 public:
  static constexpr std::size_t kPageSize = 20;
  using Items = std::vector<Item>;
  using Reply = platform::Result<Items>;
  using Fetch = std::function<void(const MZListRequest& request, platform::Completion<Reply> done)>;
  // A page of a source that says itself whether more follow.
  struct Page {
    Items items;
    bool hasNext = false;
    // `MZListKeyHash` of each item's key, in order; none: the list hashes them itself. Counts only
    // with one hash an item.
    MZListKeys keys;
  };
  using Keys = MZListKeys;
  using PageReply = platform::Result<Page>;
  // The stored copy of page 1 a paged source offers before its answer, with its keys' hashes as a
  // page carries them (none: the list hashes them itself); it counts only until the answer of its
  // request has been taken.
  class CachedSink {
   public:
    CachedSink() = default;
    template <class Take>
      requires std::is_invocable_v<Take&, Items, Keys>
    CachedSink(Take take) : take_(std::move(take)) {}
    void operator()(Items cached, Keys keys = {}) const { take_(std::move(cached), std::move(keys)); }
    explicit operator bool() const { return static_cast<bool>(take_); }

   private:
    std::function<void(Items, Keys)> take_;
  };
  using PagedFetch =
      std::function<void(const MZListRequest& request, CachedSink cached, platform::Completion<PageReply> done)>;

  struct Source {
    // The server; must answer `done` exactly once.
    Fetch fetch;
    // The stored copy shown before the server answers; none when the list keeps no copy.
    std::function<std::optional<Items>()> cached;
    // The same, read in the background: answers `done` once (no items when none are stored). A
    // copy that arrives after a server page was taken is dropped, so stale rows never replace
    // fresh ones; a failed read is logged and the server's page decides.
    std::function<void(platform::Completion<platform::Result<Items>> done)> readCached;
    // Whether more can follow page `page` of `count` items; without a rule, a full page says so.
    std::function<bool(std::size_t page, std::size_t count)> hasMoreAfter;
    // Each server reply the list took (never one dropped as outdated), after its items and state
    // changed: the request that asked it and the page's items, or the error. Where a screen does
    // what only an answer may do: write its cache, take down its HUD.
    std::function<void(const MZListRequest& request, std::span<const Item> page,
                       const std::optional<platform::Error>& failure)>
        answered;
    // Rows from items; pure. Without one the items are the rows.
    std::function<Rows(const Items&)> rows;
    std::size_t pageSize = kPageSize;
    // An unpaged list comes whole in one reply and never loads more.
    bool paged = true;
    // In place of `fetch`: pages that carry `hasNext`, page 1 with its stored copy first.
    PagedFetch pagedFetch;
    // An item's identity: a later page never adds an item already listed.
    std::function<std::string(const Item&)> key;
    // The most items `refreshShown` asks for in one request.
    std::size_t maxShownRefresh = 80;
  };
  // Called after every change of state or items; `failure` is the error of the reply just taken.
  using OnChange = std::function<void(const std::optional<platform::Error>& failure)>;

  static std::shared_ptr<MZListLoader> make(Source source) {
    return std::shared_ptr<MZListLoader>(new MZListLoader(std::move(source)));
  }

  void setOnChange(OnChange onChange) { onChange_ = std::move(onChange); }

  // The first load: the cached items at once when there are any, then page 1 from the server.
  void load() {
    if (source_.cached) {
      if (auto cached = source_.cached(); cached && !cached->empty()) setItems(std::move(*cached));
    }
    readCached();
    request(1, items_.empty() ? MZListState::Loading : MZListState::Refreshing);
  }
  // Only the stored copy, when the source reads one in the background; the server is not asked.
  void readCached() {
    if (!source_.readCached) return;
    std::weak_ptr<MZListLoader> weak = this->weak_from_this();
    const std::uint64_t taken = takenPages_;
    source_.readCached(platform::Completion<platform::Result<Items>>(
        [weak, taken](platform::Result<Items> cached) {
          if (!cached) return platform::logError("stored list unreadable: " + cached.error().describe());
          auto self = weak.lock();
          if (!self || self->takenPages_ != taken || cached->empty()) return;
          self->items_ = std::move(*cached);
          self->forgetKeys();
          self->rows_ = self->buildRows();
          if (!self->waiting_) {
            self->state_ = MZListState::Content;
          } else if (self->state_ == MZListState::Loading) {
            self->state_ = MZListState::Refreshing;
          }
          self->changed(std::nullopt);
        },
        "cached list"));
  }
  // Pull to refresh: page 1 again, the rows kept until it answers.
  void refresh() { request(1, items_.empty() ? MZListState::Loading : MZListState::Refreshing, 0, true); }
  // Page 1 again in whole pages covering the items shown (at least one page, at most
  // `maxShownRefresh` items), then load more continues after them. For a screen coming back.
  void refreshShown() {
    const std::size_t size = source_.pageSize;
    std::size_t pages = (items_.size() + size - 1) / size;
    pages = std::max<std::size_t>(pages, 1);
    pages = std::min<std::size_t>(pages, std::max<std::size_t>(source_.maxShownRefresh / size, 1));
    request(1, items_.empty() ? MZListState::Loading : MZListState::Refreshing, pages * size);
  }
  // The next page, when there is one and nothing else is on its way.
  void loadMore() {
    if (!canLoadMore()) return;
    request(page_ + 1, MZListState::LoadingMore);
  }
  bool canLoadMore() const { return hasMore_ && state_ == MZListState::Content; }
  // Page 1 of `keyword`; refresh and load more keep asking for it. An empty keyword is the whole list.
  void search(std::string keyword) {
    keyword_ = std::move(keyword);
    items_.clear();
    forgetKeys();
    rows_ = buildRows();
    request(1, MZListState::Loading);
  }

  // Rows the screen changed itself (an added or removed record); the state follows. `keys`: their
  // keys' hashes as a page carries them, kept for the next page, which then reads no item listed.
  void setItems(Items items, Keys keys = {}) {
    items_ = std::move(items);
    forgetKeys();
    if (keys.size() == items_.size()) listedKeys_ = std::move(keys);
    itemsSet();
  }

  // The same, read from a list the screen keeps beside this one (the inbox's conversations), row by
  // row in its order. Copied into the list's own storage, which is kept from one set to the next
  // with room for as many rows again: a set reuses it, and a later page is added after the rows
  // without moving them, where rows handed over in a vector of their own length are all moved by
  // the first page that comes.
  template <class Listed>
  void setItemsFrom(const Listed& listed, Keys keys = {}) {
    if constexpr (std::is_same_v<Listed, Items>) {
      // Its own items: the storage is emptied before they are read.
      if (&listed == &items_) return setItems(Items(listed), std::move(keys));
    }
    const std::size_t size = listed.size();
    keepRoom(items_, size);
    items_.clear();
    for (const auto& item : listed) items_.push_back(item);
    if (keys.size() == size) {
      keepRoom(listedKeys_, size);
      listedKeys_.assign(keys.begin(), keys.end());
    } else {
      forgetKeys();
    }
    itemsSet();
  }

  MZListState state() const { return state_; }
  const Items& items() const { return items_; }
  const Rows& rows() const {
    if constexpr (std::is_same_v<Rows, Items>) {
      if (!source_.rows) return items_;
    }
    return rows_;
  }
  bool hasMore() const { return hasMore_; }
  const std::string& keyword() const { return keyword_; }
  std::uint64_t generation() const { return generation_; }
  // The size of the last page the server gave (0 for an empty page).
  std::size_t lastPageCount() const { return lastPageCount_; }
  // The number of the last page taken from the server; 0 before the first.
  std::size_t page() const { return page_; }

 private:
  explicit MZListLoader(Source source) : source_(std::move(source)) {
    if (source_.pageSize == 0) source_.pageSize = kPageSize;
    rows_ = buildRows();
  }

  // The screen set the items: the rows and the state follow.
  void itemsSet() {
    rows_ = buildRows();
    if (state_ == MZListState::Empty || state_ == MZListState::Content || state_ == MZListState::Failed)
      state_ = items_.empty() ? MZListState::Empty : MZListState::Content;
    changed(std::nullopt);
  }

  // Without a builder the items are the rows (`rows()`): a copy of a page of 20,000 goods cost as
  // much as reading them and held the list twice.
  Rows buildRows() const {
    if (source_.rows) return source_.rows(items_);
    return Rows{};
  }

  void request(std::size_t page, MZListState waiting, std::size_t pageSize = 0, bool again = false) {
    platform::assertMainLoop("a list");
    const std::uint64_t generation = ++generation_;
    state_ = waiting;
    waiting_ = true;
    changed(std::nullopt);
    std::weak_ptr<MZListLoader> weak = this->weak_from_this();
    MZListRequest request{page, pageSize ? pageSize : source_.pageSize, keyword_, again};
    // The page reached once the answer is in: a refresh of several pages continues after them.
    const std::size_t reached = page * (request.pageSize / source_.pageSize);
    if (source_.pagedFetch) {
      CachedSink cached = [weak, generation](Items stored, Keys keys) {
        if (auto self = weak.lock()) self->offerCached(generation, std::move(stored), std::move(keys));
      };
      source_.pagedFetch(request, std::move(cached),
                         platform::Completion<PageReply>(
                             [weak, generation, request, reached](PageReply reply) {
                               auto self = weak.lock();
                               if (!self) return;
                               if (!reply) return self->answer(generation, request, reached, Reply(reply.error()), false);
                               auto got = std::move(reply).value();
                               self->answer(generation, request, reached, Reply(std::move(got.items)), got.hasNext,
                                            std::move(got.keys));
                             },
                             "list page"));
      return;
    }
    if (!source_.fetch) return;
    source_.fetch(request, platform::Completion<Reply>(
                               [weak, generation, request, reached](Reply reply) {
                                 if (auto self = weak.lock())
                                   self->answer(generation, request, reached, std::move(reply), std::nullopt);
                               },
                               "list page"));
  }

  // A stored page 1 shows only while its request is the newest and unanswered: read after the
  // server's answer it would put older rows over newer ones.
  void offerCached(std::uint64_t generation, Items stored, Keys keys) {
    if (generation != generation_ || answered_ == generation || stored.empty()) return;
    items_ = unique(std::move(stored), std::move(keys));
    rows_ = buildRows();
    changed(std::nullopt);
  }

  // The items of `got` whose key no earlier one has, in their order: the first of a key wins. Their
  // hashes are kept for the later pages.
  Items unique(Items got, Keys keys = {}) {
    forgetKeys();
    if (!source_.key) return got;
    auto hashes = keys.size() == got.size() ? std::move(keys) : hashesOf(got);
    std::vector<std::uint8_t> repeated;
    if (repeatedKeys(got, hashes, {}, {}, repeated) == 0) {
      listedKeys_ = std::move(hashes);
      return got;
    }
    // Compacted in place: a page without repeated keys, the usual one, moves no item.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (repeated[i]) continue;
      if (kept != i) {
        got[kept] = std::move(got[i]);
        hashes[kept] = hashes[i];
      }
      ++kept;
    }
    got.erase(got.begin() + static_cast<std::ptrdiff_t>(kept), got.end());
    hashes.resize(kept);
    listedKeys_ = std::move(hashes);
    return got;
  }

  // Appends the items of a later page whose key no item listed (nor one before it on the page)
  // has; answers how many. The listed items' hashes are kept, made again from the items when they
  // were replaced without them.
  std::size_t appendUnlisted(Items got, Keys keys) {
    const std::size_t before = items_.size();
    makeRoom(items_, got.size());
    if (!source_.key) {
      items_.insert(items_.end(), std::make_move_iterator(got.begin()), std::make_move_iterator(got.end()));
      return got.size();
    }
    if (listedKeys_.size() != before) listedKeys_ = hashesOf(items_);
    const auto hashes = keys.size() == got.size() ? std::move(keys) : hashesOf(got);
    std::vector<std::uint8_t> repeated;
    makeRoom(listedKeys_, got.size());
    if (repeatedKeys(got, hashes, items_, listedKeys_, repeated) == 0) {
      // The usual page: taken whole, in one move each.
      items_.insert(items_.end(), std::make_move_iterator(got.begin()), std::make_move_iterator(got.end()));
      listedKeys_.insert(listedKeys_.end(), hashes.begin(), hashes.end());
      return got.size();
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (repeated[i]) continue;
      items_.push_back(std::move(got[i]));
      listedKeys_.push_back(hashes[i]);
    }
    return items_.size() - before;
  }
  // Room for `more` after what `list` holds, grown by half again at least: pages of twenty on a long
  // list move it once in a while, not on every page.
  template <class List>
  static void makeRoom(List& list, std::size_t more) {
    const std::size_t size = list.size();
    if (list.capacity() < size + more) list.reserve(std::max(size + more, size + size / 2));
  }

  // Storage for `size` rows and at least a page after them, kept when it has that room and is not
  // four times what the rows and their room need (a list set much shorter hands its memory back);
  // otherwise made anew, emptied, with room for as many rows again. What `list` held goes.
  template <class List>
  void keepRoom(List& list, std::size_t size) const {
    const std::size_t room = std::max(size, source_.pageSize);
    if (list.capacity() >= size + source_.pageSize && list.capacity() <= 4 * (size + room)) return;
    List fresh;
    fresh.reserve(size + room);
    list.swap(fresh);
  }

  std::vector<std::uint32_t> hashesOf(const Items& items) const {
    std::vector<std::uint32_t> hashes;
    hashes.reserve(items.size());
    for (const auto& item : items) hashes.push_back(MZListKeyHash(source_.key(item)));
    return hashes;
  }
  // The hashes given with `items_` no longer answer for them.
  void forgetKeys() { listedKeys_ = {}; }

  // Marks in `repeated` the items of `page` (of hashes `hashes`) that repeat the key of an item of
  // `listed` (of hashes `listedHashes`) or of one before them on the page; answers how many.
  // The page's hashes are read into a filter (two bits of one word a hash, 16 to 32 bits a hash),
  // and the listed hashes read in order against it: only a hash the filter already held may be
  // shared, at most about one in fifty of the others. The page's items of those few hashes are then
  // matched exactly. So what is reached at places the hashes decide is the filter, as large as the
  // page and held by the nearer caches, however long the list and the page; the list costs four
  // bytes an item, read in order, and the page its hashes read twice. Keys are read only where two
  // hashes agree, to tell a repeated key from two that share a hash.
  std::size_t repeatedKeys(const Items& page, const Keys& hashes, const Items& listed, const Keys& listedHashes,
                           std::vector<std::uint8_t>& repeated) {
    repeated.assign(page.size(), 0);
    unsigned wordBits = 0;
    while ((std::size_t{64} << wordBits) < hashes.size() * 16) ++wordBits;
    std::vector<std::uint64_t> filter(std::size_t{1} << wordBits, 0);
    const auto word = [wordBits](std::uint32_t hash) {
      return static_cast<std::size_t>((std::uint64_t{hash * 0x9E3779B1u} << wordBits) >> 32);
    };
    const auto bitsOf = [](std::uint32_t hash) {
      return (std::uint64_t{1} << (hash & 63)) | (std::uint64_t{1} << ((hash >> 6) & 63));
    };
    std::vector<std::uint32_t> shared;  // the hashes that may be shared
    for (const std::uint32_t hash : hashes) {
      std::uint64_t& held = filter[word(hash)];
      const std::uint64_t want = bitsOf(hash);
      if ((held & want) == want) shared.push_back(hash);
      held |= want;
    }
    std::vector<std::uint64_t> listedEntries;
    for (std::size_t k = 0; k < listedHashes.size(); ++k) {
      const std::uint32_t hash = listedHashes[k];
      const std::uint64_t want = bitsOf(hash);
      if ((filter[word(hash)] & want) != want) continue;
      shared.push_back(hash);
      listedEntries.push_back(entry(hash, k));
    }
    if (shared.empty()) return 0;
    // The page's items of a shared hash, in the page's order (the first copy of a key stays first),
    // found by a bit a hash at 64 bits a shared hash: with them, about one in fifty of the others,
    // which the exact match below finds unrepeated.
    unsigned spread = 6;
    while ((std::size_t{1} << spread) < shared.size() * 64) ++spread;
    std::vector<std::uint64_t> sharedBits(std::size_t{1} << (spread - 6), 0);
    const auto place = [spread](std::uint32_t hash) {
      return static_cast<std::size_t>((std::uint64_t{hash * 0x85EBCA6Bu} << spread) >> 32);
    };
    for (const std::uint32_t hash : shared) sharedBits[place(hash) >> 6] |= std::uint64_t{1} << (place(hash) & 63);
    std::vector<std::uint64_t> pageEntries;
    for (std::size_t k = 0; k < hashes.size(); ++k) {
      const std::size_t at = place(hashes[k]);
      if ((sharedBits[at >> 6] >> (at & 63)) & 1) pageEntries.push_back(entry(hashes[k], k));
    }
    return matchPart(
        pageEntries.size(), [&](std::size_t k) { return pageEntries[k]; }, listedEntries.size(),
        [&](std::size_t k) { return listedEntries[k]; }, page, listed, repeated);
  }
  // A hash and its item's place, as the entries and the table's slots hold them (0: an empty slot).
  static std::uint64_t entry(std::uint32_t hash, std::size_t place) {
    return (std::uint64_t{hash} << 32) | static_cast<std::uint32_t>(place + 1);
  }
  static std::size_t placeOf(std::uint64_t entry) { return static_cast<std::uint32_t>(entry) - std::size_t{1}; }
  // A table at most a quarter full: a probe of a key not in it, the usual one, mostly meets an empty
  // slot at once, so its branch is foreseen.
  static std::size_t slotsFor(std::size_t keys) {
    std::size_t size = 16;
    while (size < keys * 4) size *= 2;
    return size;
  }
  // Out of the probing loops, which it would crowd: it runs only where two hashes agree.
  [[gnu::noinline]] bool sameKey(const Item& a, const Item& b) const { return source_.key(a) == source_.key(b); }
  // The page's entries `pageAt(k)` into a table, in turn, then the listed ones `listedAt(k)` against
  // it. The table is probed from the place of the hash's low bits.
  template <class PageAt, class ListedAt>
  std::size_t matchPart(std::size_t pageCount, PageAt pageAt, std::size_t listedCount, ListedAt listedAt,
                        const Items& page, const Items& listed, std::vector<std::uint8_t>& repeated) {
    if (pageCount == 0) return 0;
    std::size_t count = 0;
    keySlots_.assign(slotsFor(pageCount), 0);
    // Held in locals: a write of a mark may alias anything, and would have the members read again.
    std::uint64_t* const slots = keySlots_.data();
    std::uint8_t* const marks = repeated.data();
    const std::size_t mask = keySlots_.size() - 1;
    for (std::size_t k = 0; k < pageCount; ++k) {
      const std::uint64_t got = pageAt(k);
      const std::uint32_t hash = static_cast<std::uint32_t>(got >> 32);
      for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const std::uint64_t slot = slots[at];
        if (slot == 0) {
          slots[at] = got;
          break;
        }
        if ((slot >> 32) == hash && sameKey(page[placeOf(slot)], page[placeOf(got)])) {
          marks[placeOf(got)] = 1;
          ++count;
          break;
        }
      }
    }
    for (std::size_t k = 0; k < listedCount; ++k) {
      const std::uint64_t mine = listedAt(k);
      const std::uint32_t hash = static_cast<std::uint32_t>(mine >> 32);
      for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const std::uint64_t slot = slots[at];
        if (slot == 0) break;
        // The table's keys are distinct: one at most is this one.
        if ((slot >> 32) == hash && sameKey(listed[placeOf(mine)], page[placeOf(slot)])) {
          // Listed twice, the key is marked once.
          count += marks[placeOf(slot)] == 0;
          marks[placeOf(slot)] = 1;
          break;
        }
      }
    }
    return count;
  }

  // `request` is what was asked, `page` the page the list has reached with this answer.
  void answer(std::uint64_t generation, const MZListRequest& request, std::size_t page, Reply reply,
              std::optional<bool> hasNext, Keys keys = {}) {
    if (generation != generation_) return;  // a newer request is on its way
    waiting_ = false;
    answered_ = generation;
    if (!reply) {
      state_ = items_.empty() ? MZListState::Failed : MZListState::Content;
      changed(reply.error());
      if (source_.answered) source_.answered(request, {}, reply.error());
      return;
    }
    Items got = std::move(reply).value();
    ++takenPages_;
    lastPageCount_ = got.size();
    if (hasNext) {
      hasMore_ = source_.paged && *hasNext;
    } else {
      hasMore_ = source_.paged && (source_.hasMoreAfter ? source_.hasMoreAfter(request.page, got.size())
                                                        : got.size() >= source_.pageSize);
    }
    std::size_t added = 0;
    if (request.page <= 1) {
      items_ = unique(std::move(got), std::move(keys));  // page 1, or a refresh of several pages from page 1
      added = items_.size();
    } else {
      added = appendUnlisted(std::move(got), std::move(keys));
    }
    if (request.page <= 1 || lastPageCount_ > 0) page_ = page;
    rows_ = buildRows();
    state_ = items_.empty() ? MZListState::Empty : MZListState::Content;
    changed(std::nullopt);
    if (source_.answered) {
      const std::span<const Item> all(items_);
      source_.answered(request, all.last(std::min(added, all.size())), std::nullopt);
    }
  }

  void changed(const std::optional<platform::Error>& failure) {
    if (onChange_) onChange_(failure);
  }

  Source source_;
  OnChange onChange_;
  MZListState state_ = MZListState::Loading;
  Items items_;
  // `MZListKeyHash` of each item's key, one an item; none when they are not known (made again from
  // the items by the next page).
  Keys listedKeys_;
  // The table of the page or part being taken, kept for its memory.
  std::vector<std::uint64_t> keySlots_;
  Rows rows_;
  std::string keyword_;
  std::size_t page_ = 0;
  bool hasMore_ = false;
  std::uint64_t generation_ = 0;
  std::uint64_t takenPages_ = 0;
  std::uint64_t answered_ = 0;
  bool waiting_ = false;
  std::size_t lastPageCount_ = 0;
};
