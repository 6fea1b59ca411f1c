#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <random>
#include <set>

#include "ui/MZListLoader.h"

namespace {

using Loader = MZListLoader<int>;

// A server whose replies the test hands back in any order.
struct Server {
  struct Pending {
    MZListRequest request;
    platform::Completion<Loader::Reply> done;
  };
  std::deque<Pending> pending;

  Loader::Fetch fetch() {
    return [this](const MZListRequest& request, platform::Completion<Loader::Reply> done) {
      pending.push_back({request, std::move(done)});
    };
  }
  // Answers the request at `index` with `count` items starting at `first`.
  void answer(std::size_t index, int first, int count) {
    std::vector<int> items;
    for (int i = 0; i < count; ++i) items.push_back(first + i);
    take(index).done(Loader::Reply(std::move(items)));
  }
  void fail(std::size_t index) { take(index).done(Loader::Reply(platform::Error("test", 1, "down"))); }
  Pending take(std::size_t index) {
    Pending p = std::move(pending.at(index));
    pending.erase(pending.begin() + static_cast<long>(index));
    return p;
  }
};

class ListLoaderTest : public ::testing::Test {
 protected:
  std::shared_ptr<Loader> make(std::optional<std::vector<int>> cached = std::nullopt, bool paged = true) {
    Loader::Source source;
    source.fetch = server.fetch();
    if (cached) source.cached = [cached] { return cached; };
    source.paged = paged;
    source.answered = [this](const MZListRequest& request, std::span<const int> page,
                             const std::optional<platform::Error>& failure) {
      answers.push_back("page " + std::to_string(request.page) +
                        (failure ? " failed" : " of " + std::to_string(page.size())));
    };
    auto loader = Loader::make(std::move(source));
    loader->setOnChange([this, raw = loader.get()](const std::optional<platform::Error>& failure) {
      states.push_back(raw->state());
      if (failure) failures.push_back(failure->message);
    });
    return loader;
  }
  Server server;
  std::vector<MZListState> states;
  std::vector<std::string> failures;
  std::vector<std::string> answers;
};

TEST_F(ListLoaderTest, PagesOfTwentyAreAskedInTurnUntilAShortPage) {
  auto loader = make();
  loader->load();
  ASSERT_EQ(server.pending.size(), 1u);
  EXPECT_EQ(server.pending[0].request.page, 1u);
  EXPECT_EQ(server.pending[0].request.pageSize, 20u);
  EXPECT_EQ(loader->state(), MZListState::Loading);
  server.answer(0, 0, 20);
  EXPECT_EQ(loader->state(), MZListState::Content);
  EXPECT_TRUE(loader->hasMore());

  loader->loadMore();
  loader->loadMore();  // one page at a time
  ASSERT_EQ(server.pending.size(), 1u);
  EXPECT_EQ(server.pending[0].request.page, 2u);
  EXPECT_EQ(loader->state(), MZListState::LoadingMore);
  server.answer(0, 20, 5);
  EXPECT_EQ(loader->items().size(), 25u);
  EXPECT_EQ(loader->items().back(), 24);
  EXPECT_FALSE(loader->hasMore());
  loader->loadMore();
  EXPECT_TRUE(server.pending.empty());
}

TEST_F(ListLoaderTest, TheCacheShowsFirstAndTheServerReplaces) {
  auto loader = make(std::vector<int>{7, 8});
  loader->load();
  EXPECT_EQ(loader->items(), (std::vector<int>{7, 8}));
  EXPECT_EQ(loader->state(), MZListState::Refreshing);
  server.answer(0, 1, 3);
  EXPECT_EQ(loader->items(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(loader->state(), MZListState::Content);
}

// A store read in the background may answer before or after the server's first page; only the
// first order may show the stored rows.
TEST_F(ListLoaderTest, ABackgroundCacheReadThatLosesTheRaceIsDropped) {
  struct Case {
    const char* name;
    bool serverFirst;
    std::vector<int> expected;
    MZListState state;
  };
  for (const auto& c : {Case{"cache first", false, {1, 2, 3}, MZListState::Content},
                        Case{"server first", true, {1, 2, 3}, MZListState::Content}}) {
    std::optional<platform::Completion<platform::Result<std::vector<int>>>> read;
    Loader::Source source;
    source.fetch = server.fetch();
    source.readCached = [&read](platform::Completion<platform::Result<std::vector<int>>> done) { read = std::move(done); };
    auto loader = Loader::make(std::move(source));
    loader->load();
    ASSERT_TRUE(read) << c.name;
    if (c.serverFirst) {
      server.answer(0, 1, 3);
      (*read)(std::vector<int>{7, 8});
    } else {
      (*read)(std::vector<int>{7, 8});
      EXPECT_EQ(loader->items(), (std::vector<int>{7, 8})) << c.name;
      EXPECT_EQ(loader->state(), MZListState::Refreshing) << c.name;
      server.answer(0, 1, 3);
    }
    EXPECT_EQ(loader->items(), c.expected) << c.name;
    EXPECT_EQ(loader->state(), c.state) << c.name;
  }

  // Read alone, with nothing asked of the server: the rows show as content.
  std::optional<platform::Completion<platform::Result<std::vector<int>>>> read;
  Loader::Source source;
  source.fetch = server.fetch();
  source.readCached = [&read](platform::Completion<platform::Result<std::vector<int>>> done) { read = std::move(done); };
  auto loader = Loader::make(std::move(source));
  loader->readCached();
  (*read)(std::vector<int>{7});
  EXPECT_EQ(loader->state(), MZListState::Content);
  EXPECT_TRUE(server.pending.empty());

  // A read that fails shows nothing and takes no failure: the server's page decides.
  std::optional<platform::Completion<platform::Result<std::vector<int>>>> failing;
  Loader::Source unreadable;
  unreadable.fetch = server.fetch();
  unreadable.readCached = [&failing](platform::Completion<platform::Result<std::vector<int>>> done) {
    failing = std::move(done);
  };
  auto waiting = Loader::make(std::move(unreadable));
  waiting->load();
  (*failing)(platform::Error("store", 1, "damaged"));
  EXPECT_TRUE(waiting->items().empty());
  EXPECT_EQ(waiting->state(), MZListState::Loading);
  server.answer(0, 1, 2);
  EXPECT_EQ(waiting->items(), (std::vector<int>{1, 2}));
}

TEST_F(ListLoaderTest, TheSourceDecidesWhenMoreFollowsAndSeesOnlyTakenPages) {
  std::vector<std::size_t> taken;
  Loader::Source source;
  source.fetch = server.fetch();
  source.hasMoreAfter = [](std::size_t, std::size_t count) { return count > 18; };
  source.answered = [&taken](const MZListRequest& request, std::span<const int>, const std::optional<platform::Error>&) {
    taken.push_back(request.page);
  };
  auto loader = Loader::make(std::move(source));
  loader->load();
  loader->refresh();
  server.answer(0, 0, 18);  // the older request: dropped
  server.answer(0, 0, 19);
  EXPECT_TRUE(loader->hasMore());
  EXPECT_EQ(taken, std::vector<std::size_t>{1});
  loader->loadMore();
  server.answer(0, 19, 0);
  EXPECT_FALSE(loader->hasMore());
  EXPECT_EQ(loader->lastPageCount(), 0u);
  EXPECT_EQ(loader->page(), 1u);
  loader->refresh();
  server.answer(0, 0, 18);
  EXPECT_FALSE(loader->hasMore());
}

TEST_F(ListLoaderTest, EmptyAndFailedAreTheirOwnStatesAndAFailedRefreshKeepsTheRows) {
  auto loader = make();
  loader->load();
  server.fail(0);
  EXPECT_EQ(loader->state(), MZListState::Failed);
  EXPECT_EQ(failures, std::vector<std::string>{"down"});

  loader->refresh();
  server.answer(0, 0, 0);
  EXPECT_EQ(loader->state(), MZListState::Empty);

  loader->refresh();
  EXPECT_EQ(loader->state(), MZListState::Loading);
  server.answer(0, 0, 3);
  loader->refresh();
  EXPECT_EQ(loader->state(), MZListState::Refreshing);
  server.fail(0);
  EXPECT_EQ(loader->state(), MZListState::Content);
  EXPECT_EQ(loader->items().size(), 3u);
  EXPECT_EQ(answers, (std::vector<std::string>{"page 1 failed", "page 1 of 0", "page 1 of 3", "page 1 failed"}));
}

// Each case: which requests are made, then the order the replies come back; only the newest counts.
TEST_F(ListLoaderTest, AReplyToAnOlderRequestIsDropped) {
  struct Case {
    const char* name;
    std::function<void(Loader&)> second;  // the newer request, after a first page of 20
    std::vector<int> expectedFront;
  };
  const Case cases[] = {
      {"refresh overtakes load more",
       [](Loader& l) {
         l.loadMore();
         l.refresh();
       },
       {100}},
      {"search overtakes refresh",
       [](Loader& l) {
         l.refresh();
         l.search("tea");
       },
       {100}},
      {"a second search overtakes the first",
       [](Loader& l) {
         l.search("te");
         l.search("tea");
       },
       {100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answers.clear();
    auto loader = make();
    loader->load();
    server.answer(0, 0, 20);
    c.second(*loader);
    ASSERT_EQ(server.pending.size(), 2u);
    server.answer(1, 100, 1);   // the newest answers first
    server.answer(0, 500, 20);  // the older one arrives late
    EXPECT_EQ(loader->items(), c.expectedFront);
    EXPECT_EQ(loader->state(), MZListState::Content);
    // The dropped reply is no answer: a screen's cache and HUD follow only the replies taken.
    EXPECT_EQ(answers, (std::vector<std::string>{"page 1 of 20", "page 1 of 1"}));
  }
}

TEST_F(ListLoaderTest, SearchAsksForItsKeywordAndRefreshKeepsIt) {
  auto loader = make(std::nullopt, /*paged=*/false);
  loader->search("茶");
  ASSERT_EQ(server.pending.size(), 1u);
  EXPECT_EQ(server.pending[0].request.keyword, "茶");
  server.answer(0, 0, 30);
  EXPECT_FALSE(loader->hasMore());  // an unpaged list never asks for more
  loader->refresh();
  EXPECT_EQ(server.pending.back().request.keyword, "茶");
  server.answer(0, 0, 1);
}

TEST_F(ListLoaderTest, RowsComeFromThePureBuilder) {
  MZListLoader<int, std::vector<std::string>>::Source source;
  source.fetch = [](const MZListRequest&, platform::Completion<MZListLoader<int>::Reply> done) {
    done(MZListLoader<int>::Reply(std::vector<int>{1, 2}));
  };
  source.rows = [](const std::vector<int>& items) {
    std::vector<std::string> rows;
    for (int i : items) rows.push_back("row " + std::to_string(i));
    return rows;
  };
  auto loader = MZListLoader<int, std::vector<std::string>>::make(std::move(source));
  loader->load();
  EXPECT_EQ(loader->rows(), (std::vector<std::string>{"row 1", "row 2"}));
  loader->setItems({3});
  EXPECT_EQ(loader->rows(), std::vector<std::string>{"row 3"});
}

// An item that counts its copies.
struct Counted {
  int value = 0;
  static inline int copies = 0;
  Counted(int v) : value(v) {}
  Counted(const Counted& other) : value(other.value) { ++copies; }
  Counted(Counted&&) = default;
  Counted& operator=(const Counted& other) {
    value = other.value;
    ++copies;
    return *this;
  }
  Counted& operator=(Counted&&) = default;
};

// Without a builder the items are the rows: no road copies them, however long the list.
TEST_F(ListLoaderTest, ItemsThatAreTheirRowsAreNeverCopied) {
  using CountedLoader = MZListLoader<Counted>;
  std::deque<platform::Completion<CountedLoader::Reply>> pending;
  CountedLoader::Source source;
  source.fetch = [&](const MZListRequest&, platform::Completion<CountedLoader::Reply> done) {
    pending.push_back(std::move(done));
  };
  const auto page = [](int first, int count) {
    std::vector<Counted> items;
    for (int i = 0; i < count; ++i) items.emplace_back(first + i);
    return items;
  };
  source.readCached = [page](platform::Completion<platform::Result<std::vector<Counted>>> done) { done(page(9, 1)); };
  source.key = [](const Counted& item) { return std::to_string(item.value); };
  auto loader = CountedLoader::make(std::move(source));
  Counted::copies = 0;
  loader->load();
  ASSERT_EQ(loader->rows().size(), 1u) << "the stored copy shows";
  pending.front()(CountedLoader::Reply(page(0, 20)));
  pending.pop_front();
  loader->loadMore();
  pending.front()(CountedLoader::Reply(page(20, 20)));
  pending.pop_front();
  loader->setItems(page(100, 3));
  EXPECT_EQ(Counted::copies, 0);
  EXPECT_EQ(&loader->rows(), &loader->items());
  ASSERT_EQ(loader->rows().size(), 3u);
  EXPECT_EQ(loader->rows()[2].value, 102);
}

}  // namespace

TEST_F(ListLoaderTest, AListMayDecideItselfWhetherMoreCanBeLoaded) {
  Loader::Source source;
  source.fetch = server.fetch();
  source.pageSize = 8;
  // Seven on the first page are enough; later any page that brought something.
  source.hasMoreAfter = [](std::size_t page, std::size_t count) { return page <= 1 ? count > 6 : count > 0; };
  auto loader = Loader::make(std::move(source));
  loader->load();
  server.answer(0, 1, 7);
  EXPECT_TRUE(loader->hasMore());
  loader->loadMore();
  ASSERT_EQ(server.pending.size(), 1u);
  EXPECT_EQ(server.pending[0].request.page, 2u);
  server.answer(0, 8, 2);
  EXPECT_TRUE(loader->hasMore()) << "a short later page still allows another";
  loader->loadMore();
  server.answer(0, 0, 0);
  EXPECT_FALSE(loader->hasMore());
  EXPECT_EQ(loader->items().size(), 9u);
}
namespace {

// A paged source whose stored page 1 the test offers at any moment.
struct PagedServer {
  struct Pending {
    MZListRequest request;
    Loader::CachedSink cached;
    platform::Completion<Loader::PageReply> done;
  };
  std::deque<Pending> pending;
  Loader::PagedFetch fetch() {
    return [this](const MZListRequest& request, Loader::CachedSink cached, platform::Completion<Loader::PageReply> done) {
      pending.push_back({request, std::move(cached), std::move(done)});
    };
  }
};

std::shared_ptr<Loader> pagedLoader(PagedServer& server) {
  Loader::Source source;
  source.pageSize = 8;
  source.pagedFetch = server.fetch();
  source.key = [](const int& i) { return std::to_string(i); };
  return Loader::make(std::move(source));
}

std::vector<int> range(int first, int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(first + i);
  return out;
}

TEST(PagedListLoader, AStoredPageReadAfterTheAnswerIsDropped) {
  PagedServer server;
  auto loader = pagedLoader(server);
  loader->load();
  ASSERT_EQ(server.pending.size(), 1u);
  auto cached = server.pending.front().cached;
  server.pending.front().done(Loader::Page{range(1, 8), true});
  server.pending.pop_front();
  cached({100, 101});  // the stored copy comes late
  EXPECT_EQ(loader->items(), range(1, 8));
  EXPECT_TRUE(loader->hasMore());
}

TEST(PagedListLoader, RefreshingTheShownPagesContinuesAfterThemWithoutRepeats) {
  PagedServer server;
  auto loader = pagedLoader(server);
  loader->load();
  server.pending.front().cached({1, 2});  // before the answer: shown
  EXPECT_EQ(loader->items(), (std::vector<int>{1, 2}));
  server.pending.front().done(Loader::Page{range(1, 8), true});
  server.pending.clear();
  loader->loadMore();
  server.pending.front().done(Loader::Page{range(9, 8), true});
  server.pending.clear();
  loader->loadMore();
  server.pending.front().done(Loader::Page{range(17, 4), true});
  server.pending.clear();
  loader->refreshShown();  // 20 shown: three whole pages
  ASSERT_EQ(server.pending.size(), 1u);
  EXPECT_EQ(server.pending.front().request.page, 1u);
  EXPECT_EQ(server.pending.front().request.pageSize, 24u);
  server.pending.front().done(Loader::Page{range(1, 24), true});
  server.pending.clear();
  loader->loadMore();
  EXPECT_EQ(server.pending.front().request.page, 4u);
  server.pending.front().done(Loader::Page{range(22, 8), false});  // overlaps the refreshed pages
  EXPECT_EQ(loader->items(), range(1, 29));
  EXPECT_FALSE(loader->hasMore());
}

// Items "key:version": which copy of a key a list keeps shows in its version.
using Versioned = MZListLoader<std::string>;

TEST(PagedListLoader, EachKeyIsListedOnceTheFirstCopyWinningInItsPlace) {
  // `SetBare`: rows set without their hashes, whatever the case carries. `SetFrom`: rows read from a
  // list the screen keeps, into the list's own storage.
  enum class Step { Stored, First, Later, Set, SetBare, SetFrom };
  struct Case {
    const char* name;
    std::vector<std::pair<Step, std::vector<std::string>>> steps;
    std::vector<std::string> listed;
  };
  const std::vector<Case> cases = {
      {"a first page", {{Step::First, {"1:a", "2:a", "1:b", "3:a", "2:b", "1:c"}}}, {"1:a", "2:a", "3:a"}},
      {"a stored copy", {{Step::Stored, {"5:a", "5:b", "6:a", "5:c"}}}, {"5:a", "6:a"}},
      {"a later page against the list and itself",
       {{Step::First, {"1:a", "2:a"}}, {Step::Later, {"2:b", "3:a", "3:b", "1:c", "4:a"}}},
       {"1:a", "2:a", "3:a", "4:a"}},
      {"later pages in turn",
       {{Step::First, {"1:a"}},
        {Step::Later, {"2:a", "1:b"}},
        {Step::Later, {"2:b", "3:a"}},
        {Step::Later, {"3:b", "1:c", "4:a"}}},
       {"1:a", "2:a", "3:a", "4:a"}},
      {"a later page after the screen set its rows",
       {{Step::First, {"1:a", "2:a"}}, {Step::Set, {"7:a", "8:a", "7:b"}}, {Step::Later, {"8:b", "1:b", "9:a", "7:c"}}},
       {"7:a", "8:a", "7:b", "1:b", "9:a"}},
      {"a later page after the screen set its rows twice, the second time without hashes",
       {{Step::First, {"1:a", "2:a"}},
        {Step::Set, {"7:a", "8:a"}},
        {Step::SetBare, {"5:a", "6:a"}},
        {Step::Later, {"6:b", "7:b", "5:b"}}},
       {"5:a", "6:a", "7:b"}},
      {"a later page after the screen showed its own list's rows",
       {{Step::First, {"1:a", "2:a"}}, {Step::SetFrom, {"7:a", "8:a", "7:b"}}, {Step::Later, {"8:b", "1:b", "9:a", "7:c"}}},
       {"7:a", "8:a", "7:b", "1:b", "9:a"}},
      {"its own list's rows shown again, shorter, then longer, then a later page",
       {{Step::First, {"1:a", "2:a"}},
        {Step::SetFrom, {"1:a", "2:a", "3:a", "4:a", "5:a", "6:a"}},
        {Step::SetFrom, {"2:a", "3:a"}},
        {Step::Later, {"1:b", "2:b"}},
        {Step::SetFrom, {"4:a", "2:a", "5:a", "3:a"}},
        {Step::Later, {"6:b", "3:b", "1:c", "7:a"}}},
       {"4:a", "2:a", "5:a", "3:a", "6:b", "1:c", "7:a"}},
      {"a later page after a stored copy the answer replaced",
       {{Step::Stored, {"1:a", "2:a"}}, {Step::First, {"3:a", "4:a"}}, {Step::Later, {"1:b", "3:b", "5:a"}}},
       {"3:a", "4:a", "1:b", "5:a"}},
      {"a page of copies after a page of copies",
       {{Step::First, {"1:a", "1:b", "2:a", "1:c", "2:b", "3:a"}},
        {Step::Later, {"4:a", "4:b", "3:b", "5:a", "4:c", "5:b", "2:c", "6:a"}}},
       {"1:a", "2:a", "3:a", "4:a", "5:a", "6:a"}},
      {"rows erased and set again, then a later page",
       {{Step::First, {"1:a", "2:a", "3:a"}},
        {Step::Later, {"4:a", "5:a"}},
        {Step::Set, {"1:a", "3:a", "5:a"}},
        {Step::Later, {"2:b", "4:b", "3:b", "6:a", "2:c"}}},
       {"1:a", "3:a", "5:a", "2:b", "4:b", "6:a"}},
      {"page 1 again, then a later page",
       {{Step::First, {"1:a", "2:a"}},
        {Step::Later, {"3:a"}},
        {Step::First, {"2:b", "3:b", "2:c"}},
        {Step::Later, {"1:c", "2:d", "4:a"}}},
       {"2:b", "3:b", "1:c", "4:a"}},
  };
  // A page, a stored copy and rows a screen sets may carry their keys' hashes; any carrying a hash
  // too few is hashed by the list instead. `OneHash`: every key carries the same hash, so only the
  // keys themselves tell copies from distinct items (rows set bare are hashed by the list, which
  // would not agree with it, so those cases are not run with it).
  enum class Carried { None, Hashes, OneTooFew, OneHash };
  const auto keyOf = [](const std::string& item) { return item.substr(0, item.find(':')); };
  const auto page = [&](const std::vector<std::string>& items, Carried carried) {
    Versioned::Page page{items, true};
    if (carried == Carried::None) return page;
    for (const auto& item : items) page.keys.push_back(carried == Carried::OneHash ? 7u : MZListKeyHash(keyOf(item)));
    if (carried == Carried::OneTooFew) page.keys.pop_back();
    return page;
  };
  for (const auto& c : cases) for (const Carried carried : {Carried::None, Carried::Hashes, Carried::OneTooFew, Carried::OneHash}) {
    if (carried == Carried::OneHash &&
        std::any_of(c.steps.begin(), c.steps.end(), [](const auto& step) { return step.first == Step::SetBare; }))
      continue;
    SCOPED_TRACE(std::string(c.name) + ", carried " + std::to_string(static_cast<int>(carried)));
    std::deque<std::pair<Versioned::CachedSink, platform::Completion<Versioned::PageReply>>> pending;
    Versioned::Source source;
    source.pageSize = 2;
    source.key = keyOf;
    source.pagedFetch = [&pending](const MZListRequest&, Versioned::CachedSink cached,
                                   platform::Completion<Versioned::PageReply> done) {
      pending.emplace_back(std::move(cached), std::move(done));
    };
    auto loader = Versioned::make(std::move(source));
    for (const auto& [step, items] : c.steps) {
      switch (step) {
        case Step::Stored: {
          if (pending.empty()) loader->refresh();
          auto stored = page(items, carried);
          pending.back().first(std::move(stored.items), std::move(stored.keys));
          break;
        }
        case Step::First:
          if (pending.empty()) loader->refresh();
          pending.back().second(page(items, carried));
          pending.clear();
          break;
        case Step::Later:
          loader->loadMore();
          ASSERT_EQ(pending.size(), 1u);
          pending.back().second(page(items, carried));
          pending.clear();
          break;
        case Step::Set: {
          auto set = page(items, carried);
          loader->setItems(std::move(set.items), std::move(set.keys));
          break;
        }
        case Step::SetBare:
          loader->setItems(items);
          break;
        case Step::SetFrom: {
          auto set = page(items, carried);
          loader->setItemsFrom(std::deque<std::string>(set.items.begin(), set.items.end()), std::move(set.keys));
          break;
        }
      }
    }
    EXPECT_EQ(loader->items(), c.listed);
    for (auto& [cached, done] : pending) done.abandon();
  }
}

// Items given with their keys' hashes (a page, a stored copy, rows a screen sets) are taken without
// reading their keys, and the next page does not read the items listed: keys are read only where
// two hashes agree, to tell a repeated key from two that share a hash.
TEST(PagedListLoader, ItemsGivenWithTheirKeysHashesAreNotReadAgain) {
  enum class Road { Page, Stored, Set };
  for (const Road road : {Road::Page, Road::Stored, Road::Set}) {
    SCOPED_TRACE("road " + std::to_string(static_cast<int>(road)));
    PagedServer server;
    std::size_t keysRead = 0;
    Loader::Source source;
    source.pagedFetch = server.fetch();
    source.key = [&keysRead](const int& i) {
      ++keysRead;
      return std::to_string(i);
    };
    auto loader = Loader::make(std::move(source));
    const auto carrying = [](std::vector<int> items) {
      Loader::Page page{std::move(items), true};
      for (const int i : page.items) page.keys.push_back(MZListKeyHash(std::to_string(i)));
      return page;
    };
    loader->load();
    auto& first = server.pending.front();
    if (road == Road::Stored) {
      auto stored = carrying(range(0, 1000));
      first.cached(std::move(stored.items), std::move(stored.keys));
      ASSERT_EQ(loader->items(), range(0, 1000));
    }
    first.done(carrying(range(0, road == Road::Set ? 20 : 1000)));
    server.pending.clear();
    if (road == Road::Set) {
      auto set = carrying(range(0, 1000));
      loader->setItems(std::move(set.items), std::move(set.keys));
    }
    EXPECT_EQ(keysRead, 0u);
    auto later = range(1000, 1000);
    later.push_back(7);  // listed: its key and the listed one's are compared
    loader->loadMore();
    ASSERT_EQ(server.pending.size(), 1u);
    server.pending.front().done(carrying(later));
    server.pending.clear();
    EXPECT_EQ(keysRead, 2u);
    EXPECT_EQ(loader->items(), range(0, 2000));
  }
}

// Enough keys that some share their hash's bits in the list's table (about five pairs are expected
// among 200,000), over page 1 and two later pages that also repeat keys.
TEST(PagedListLoader, ALongListKeepsEveryDistinctKeyOnce) {
  PagedServer server;
  auto loader = pagedLoader(server);
  loader->load();
  auto answer = [&](std::vector<int> items) {
    server.pending.front().done(Loader::Page{std::move(items), true});
    server.pending.clear();
  };
  answer(range(0, 100000));
  std::vector<int> later = range(100000, 50000);
  for (int i = 0; i < 1000; ++i) later.push_back(i * 97);  // listed on page 1
  loader->loadMore();
  answer(later);
  later = range(150000, 50000);
  later.insert(later.begin() + 10, 123456);  // listed on the page before
  loader->loadMore();
  answer(later);
  EXPECT_EQ(loader->items(), range(0, 200000));
}

// An item that counts its moves.
struct Moved {
  int value = 0;
  static inline int moves = 0;
  Moved(int v) : value(v) {}
  Moved(const Moved&) = default;
  Moved(Moved&& other) noexcept : value(other.value) { ++moves; }
  Moved& operator=(const Moved&) = default;
  Moved& operator=(Moved&& other) noexcept {
    value = other.value;
    ++moves;
    return *this;
  }
};

// Pages of twenty on a long list move its rows once in a while, as the list outgrows its room, not
// on every page: a page that fits where the list is moves no row listed.
TEST(PagedListLoader, LaterPagesMoveTheListedRowsOnlyAsTheListOutgrowsItsRoom) {
  using MovedLoader = MZListLoader<Moved>;
  std::deque<platform::Completion<MovedLoader::PageReply>> pending;
  MovedLoader::Source source;
  source.key = [](const Moved& item) { return std::to_string(item.value); };
  source.pagedFetch = [&pending](const MZListRequest&, MovedLoader::CachedSink,
                                 platform::Completion<MovedLoader::PageReply> done) {
    pending.push_back(std::move(done));
  };
  auto loader = MovedLoader::make(std::move(source));
  const auto page = [](int first, int count) {
    std::vector<Moved> items;
    items.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) items.emplace_back(first + i);
    return items;
  };
  loader->load();
  pending.front()(MovedLoader::Page{page(0, 20), true});
  pending.clear();
  loader->setItems(page(0, 1000));
  Moved::moves = 0;
  for (int p = 0; p < 50; ++p) {
    loader->loadMore();
    ASSERT_EQ(pending.size(), 1u);
    pending.front()(MovedLoader::Page{page(1000 + 20 * p, 20), true});
    pending.clear();
  }
  ASSERT_EQ(loader->items().size(), 2000u);
  EXPECT_EQ(loader->items().back().value, 1999);
  // The pages' 1,000 rows moved in, and the list moved twice as it grew (1,000, then 1,500 rows):
  // 3,500. A move of the whole list on every page would be about 75,000.
  EXPECT_LE(Moved::moves, 4000);
}

// Rows a screen shows from a list it keeps (the inbox's) are copied into the list's own storage,
// kept with room: the next pages are added after them without moving them, where rows handed over
// in a vector of their own length are all moved by the first page. A set shorter than the storage
// reuses it, and a list shown its own items keeps them.
TEST(PagedListLoader, RowsShownFromTheScreensOwnListAreNotMovedByTheNextPages) {
  using MovedLoader = MZListLoader<Moved>;
  const auto page = [](int first, int count) {
    std::vector<Moved> items;
    items.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) items.emplace_back(first + i);
    return items;
  };
  struct Case {
    const char* name;
    bool fromList;
    int movesOfFirstPage;
  };
  for (const Case& c : {Case{"handed over in a vector", false, 2000}, Case{"read from the screen's list", true, 1000}}) {
    SCOPED_TRACE(c.name);
    std::deque<platform::Completion<MovedLoader::PageReply>> pending;
    MovedLoader::Source source;
    source.key = [](const Moved& item) { return std::to_string(item.value); };
    source.pagedFetch = [&pending](const MZListRequest&, MovedLoader::CachedSink,
                                   platform::Completion<MovedLoader::PageReply> done) {
      pending.push_back(std::move(done));
    };
    auto loader = MovedLoader::make(std::move(source));
    const auto later = [&](int first, int count) {
      loader->loadMore();
      ASSERT_EQ(pending.size(), 1u);
      pending.front()(MovedLoader::Page{page(first, count), true});
      pending.clear();
    };
    loader->load();
    pending.front()(MovedLoader::Page{page(0, 20), true});
    pending.clear();
    auto shown = page(0, 1000);
    if (c.fromList) loader->setItemsFrom(shown);
    else loader->setItems(std::move(shown));
    Moved::moves = 0;
    later(1000, 1000);
    EXPECT_EQ(Moved::moves, c.movesOfFirstPage) << "the page's rows, and the listed ones when they had no room";
    if (!c.fromList) continue;
    // Shown again, longer and within the kept room, then a page that fits after them.
    loader->setItemsFrom(page(0, 1500));
    Moved::moves = 0;
    later(1500, 400);
    EXPECT_EQ(Moved::moves, 400);
    ASSERT_EQ(loader->items().size(), 1900u);
    EXPECT_EQ(loader->items()[1499].value, 1499);
    EXPECT_EQ(loader->items().back().value, 1899);
    loader->setItemsFrom(loader->items());
    ASSERT_EQ(loader->items().size(), 1900u);
    EXPECT_EQ(loader->items().back().value, 1899);
  }
}

// Random pages, stored copies and rows a screen sets (rows erased, or set whole again) against a
// model of what the list must hold, with pages short and long beside a long list. Hashes are carried
// on every road: the real ones, or a hash shared by a fifth of the keys, so most items meet others of
// their hash and only their keys tell them apart.
TEST(PagedListLoader, RandomPagesKeepTheFirstOfEachKeyAsAModelDoes) {
  const auto keyOf = [](const std::string& item) { return item.substr(0, item.find(':')); };
  for (const bool fewHashes : {false, true}) {
    const auto seed = std::random_device{}();
    SCOPED_TRACE("few hashes " + std::to_string(fewHashes) + ", seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    std::deque<std::pair<Versioned::CachedSink, platform::Completion<Versioned::PageReply>>> pending;
    Versioned::Source source;
    source.key = keyOf;
    source.pagedFetch = [&pending](const MZListRequest&, Versioned::CachedSink cached,
                                   platform::Completion<Versioned::PageReply> done) {
      pending.emplace_back(std::move(cached), std::move(done));
    };
    auto loader = Versioned::make(std::move(source));
    const auto hashOf = [&](const std::string& item) {
      const auto hash = MZListKeyHash(keyOf(item));
      return fewHashes ? hash % 5 : hash;
    };
    int version = 0;
    // Keys from a range a few times a page's length, so pages repeat keys listed and their own. Now
    // and then a page long enough that the list splits it in parts by its hashes.
    const auto makePage = [&] {
      const std::size_t length = below(40) == 0 ? 2100 + below(2000) : below(8) == 0 ? 200 + below(300) : 1 + below(40);
      Versioned::Page page{{}, true};
      for (std::size_t i = 0; i < length; ++i) {
        page.items.push_back(std::to_string(below(600)) + ":" + std::to_string(++version));
        page.keys.push_back(hashOf(page.items.back()));
      }
      return page;
    };
    // What the list must show: the first item of each key, in order.
    const auto firstOfEachKey = [&](const std::vector<std::string>& items, std::vector<std::string> listed) {
      std::set<std::string> keys;
      for (const auto& item : listed) keys.insert(keyOf(item));
      for (const auto& item : items) {
        if (keys.insert(keyOf(item)).second) listed.push_back(item);
      }
      return listed;
    };
    std::vector<std::string> model;
    for (int step = 0; step < 300; ++step) {
      const std::size_t choice = model.empty() ? 0 : below(10);
      if (choice == 0) {  // page 1, after its stored copy now and then
        loader->refresh();
        if (below(3) == 0) {
          auto stored = makePage();
          pending.back().first(stored.items, stored.keys);
          ASSERT_EQ(loader->items(), firstOfEachKey(stored.items, {})) << "step " << step;
        }
        auto page = makePage();
        model = firstOfEachKey(page.items, {});
        pending.back().second(std::move(page));
        pending.clear();
      } else if (choice <= 7) {
        loader->loadMore();
        ASSERT_EQ(pending.size(), 1u) << "step " << step;
        auto page = makePage();
        model = firstOfEachKey(page.items, model);
        pending.back().second(std::move(page));
        pending.clear();
      } else {  // the screen erases rows, or sets them again as they are
        if (choice == 8) {
          for (std::size_t n = 1 + below(1 + model.size() / 4); n > 0 && model.size() > 1; --n) {
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(below(model.size())));
          }
        }
        Versioned::Keys keys;
        for (const auto& item : model) keys.push_back(hashOf(item));
        if (below(2) == 0) loader->setItems(model, std::move(keys));
        else loader->setItemsFrom(model, std::move(keys));
      }
      ASSERT_EQ(loader->items(), model) << "step " << step;
    }
  }
}

}  // namespace
