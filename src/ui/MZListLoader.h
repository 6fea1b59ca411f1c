#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Completion.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/MainLoopCheck.h"
#include "platform/foundation/Result.h"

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

  struct Source {
    // The server; must answer `done` exactly once.
    Fetch fetch;
    // The stored copy shown before the server answers; none when the list keeps no copy.
    std::function<std::optional<Items>()> cached;
    // The same, read in the background: answers `done` once. A copy that arrives after a server
    // page was taken is dropped, so stale rows never replace fresh ones.
    std::function<void(platform::Completion<std::optional<Items>> done)> readCached;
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
    source_.readCached(platform::Completion<std::optional<Items>>(
        [weak, taken](std::optional<Items> cached) {
          auto self = weak.lock();
          if (!self || self->takenPages_ != taken || !cached || cached->empty()) return;
          self->items_ = std::move(*cached);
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
  void refresh() { request(1, items_.empty() ? MZListState::Loading : MZListState::Refreshing); }
  // The next page, when there is one and nothing else is on its way.
  void loadMore() {
    if (!hasMore_ || state_ != MZListState::Content) return;
    request(page_ + 1, MZListState::LoadingMore);
  }
  // Page 1 of `keyword`; refresh and load more keep asking for it. An empty keyword is the whole list.
  void search(std::string keyword) {
    keyword_ = std::move(keyword);
    items_.clear();
    rows_ = buildRows();
    request(1, MZListState::Loading);
  }

  // Rows the screen changed itself (an added or removed record); the state follows.
  void setItems(Items items) {
    items_ = std::move(items);
    rows_ = buildRows();
    if (state_ == MZListState::Empty || state_ == MZListState::Content || state_ == MZListState::Failed)
      state_ = items_.empty() ? MZListState::Empty : MZListState::Content;
    changed(std::nullopt);
  }

  MZListState state() const { return state_; }
  const Items& items() const { return items_; }
  const Rows& rows() const { return rows_; }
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

  Rows buildRows() const {
    if (source_.rows) return source_.rows(items_);
    if constexpr (std::is_same_v<Rows, Items>) {
      return items_;
    } else {
      return Rows{};
    }
  }

  void request(std::size_t page, MZListState waiting) {
    platform::assertMainLoop("a list");
    const std::uint64_t generation = ++generation_;
    state_ = waiting;
    waiting_ = true;
    changed(std::nullopt);
    if (!source_.fetch) return;
    std::weak_ptr<MZListLoader> weak = this->weak_from_this();
    MZListRequest request{page, source_.pageSize, keyword_};
    source_.fetch(request, platform::Completion<Reply>(
                               [weak, generation, page](Reply reply) {
                                 if (auto self = weak.lock()) self->answer(generation, page, std::move(reply));
                               },
                               "list page"));
  }

  void answer(std::uint64_t generation, std::size_t page, Reply reply) {
    if (generation != generation_) return;  // a newer request is on its way
    waiting_ = false;
    if (!reply) {
      state_ = items_.empty() ? MZListState::Failed : MZListState::Content;
      changed(reply.error());
      if (source_.answered) source_.answered(MZListRequest{page, source_.pageSize, keyword_}, {}, reply.error());
      return;
    }
    Items got = std::move(reply).value();
    ++takenPages_;
    lastPageCount_ = got.size();
    hasMore_ = source_.paged &&
               (source_.hasMoreAfter ? source_.hasMoreAfter(page, got.size()) : got.size() >= source_.pageSize);
    if (page <= 1) {
      items_ = std::move(got);
    } else {
      for (auto& item : got) items_.push_back(std::move(item));
    }
    if (page <= 1 || lastPageCount_ > 0) page_ = page;
    rows_ = buildRows();
    state_ = items_.empty() ? MZListState::Empty : MZListState::Content;
    changed(std::nullopt);
    if (source_.answered) {
      const std::span<const Item> all(items_);
      source_.answered(MZListRequest{page, source_.pageSize, keyword_}, all.last(std::min(lastPageCount_, all.size())), std::nullopt);
    }
  }

  void changed(const std::optional<platform::Error>& failure) {
    if (onChange_) onChange_(failure);
  }

  Source source_;
  OnChange onChange_;
  MZListState state_ = MZListState::Loading;
  Items items_;
  Rows rows_;
  std::string keyword_;
  std::size_t page_ = 0;
  bool hasMore_ = false;
  std::uint64_t generation_ = 0;
  std::uint64_t takenPages_ = 0;
  bool waiting_ = false;
  std::size_t lastPageCount_ = 0;
};
