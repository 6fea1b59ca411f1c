/*
 * Exercises how values reach handlers. An Observable hands a new subscriber its current value at
 * once and later values on set, while a Signal passes on just what is sent while someone listens.
 * Subscribing returns a callable that ends that one subscription, and Subscriptions gathers such
 * callables and ends them when it is destroyed. The handlers push into local vectors, so the
 * expected vectors fix the order as well as the values.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Observable.h"

TEST(Observable, SubscribersGetTheCurrentValueFirstThenEachNewOne) {
  platform::Observable<std::string> value("start");
  std::vector<std::string> first, second;
  auto disposeFirst = value.subscribe([&](const std::string& v) { first.push_back(v); });
  value.set("a");
  // Stores the value without calling handlers: first never sees "quiet", but second starts with
  // it.
  value.setSilently("quiet");
  auto disposeSecond = value.subscribe([&](const std::string& v) { second.push_back(v); });
  disposeFirst();
  // Disposing twice must do no harm, in particular not end the second subscription, which still
  // gets "b".
  disposeFirst();
  value.set("b");
  EXPECT_EQ(first, (std::vector<std::string>{"start", "a"}));
  EXPECT_EQ(second, (std::vector<std::string>{"quiet", "b"}));
  disposeSecond();
  EXPECT_EQ(value.subscriberCount(), 0u);
}

TEST(Observable, HandlersMayDisposeAndSubscribeWhileAValueIsHandedRound) {
  platform::Observable<int> value(0);
  std::vector<int> seen;
  platform::Observable<int>::Disposable disposeLater;
  auto disposeEarly = value.subscribe([&](int v) {
    seen.push_back(v);
    if (v == 1) {
      disposeLater();
      // Subscribing inside the round hands over the current 1 at once, giving 101, and the round
      // must not reach the new handler again. The disposed handler would have added -1.
      value.subscribe([&](int w) { seen.push_back(100 + w); });
    }
  });
  disposeLater = value.subscribe([&](int v) { seen.push_back(-v); });
  value.set(1);
  EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 101}));
  {
    auto gone = std::make_unique<platform::Observable<int>>(5);
    auto dispose = gone->subscribe([](int) {});
    gone.reset();
    dispose();  // after the observable is gone: nothing
  }
}

// A screen skips the value it is handed on subscribing with a flag its handler keeps in itself.
TEST(Observable, WhatAHandlerChangesInItselfOnTheFirstValueLasts) {
  platform::Observable<int> value(0);
  std::vector<int> changes;
  bool first = true;
  // The flag is captured by value, so it lives in the handler itself. Calling a fresh copy each
  // time would skip 1 and 2 as well.
  auto dispose = value.subscribe([&changes, first](int v) mutable {
    if (std::exchange(first, false)) return;
    changes.push_back(v);
  });
  value.set(1);
  value.set(2);
  EXPECT_EQ(changes, (std::vector<int>{1, 2}));
  dispose();
}

TEST(Signal, EachListenerHearsOnlyWhatIsSentAfterItSubscribedUntilItDisposes) {
  platform::Signal<int> signal;
  std::vector<int> first, second;
  signal.send(1);  // nobody listens yet: not kept for later subscribers
  auto disposeFirst = signal.subscribe([&](int v) { first.push_back(v); });
  auto disposeSecond = signal.subscribe([&](int v) { second.push_back(v); });
  signal.send(2);
  disposeFirst();
  signal.send(3);
  EXPECT_EQ(first, (std::vector<int>{2}));
  EXPECT_EQ(second, (std::vector<int>{2, 3}));
  disposeSecond();
  EXPECT_EQ(signal.subscriberCount(), 0u);
}

TEST(Subscriptions, EndEveryHeldSubscriptionWhenTheListenerGoes) {
  platform::Signal<int> signal;
  platform::Observable<int> value(0);
  std::vector<int> heard;
  {
    platform::Subscriptions held;
    held.add(signal.subscribe([&](int v) { heard.push_back(v); }));
    held.add(value.subscribe([&](int v) { heard.push_back(100 + v); }));
    signal.send(1);
    value.set(2);
  }
  signal.send(3);
  value.set(4);
  // 100 is the value handed over on subscribing, before anything was sent.
  EXPECT_EQ(heard, (std::vector<int>{100, 1, 102}));
  EXPECT_EQ(signal.subscriberCount(), 0u);
  EXPECT_EQ(value.subscriberCount(), 0u);
}
