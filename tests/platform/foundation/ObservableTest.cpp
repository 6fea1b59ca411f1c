#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Observable.h"

TEST(Observable, SubscribersGetTheCurrentValueFirstThenEachNewOne) {
  platform::Observable<std::string> value("start");
  std::vector<std::string> first, second;
  auto disposeFirst = value.subscribe([&](const std::string& v) { first.push_back(v); });
  value.set("a");
  value.setSilently("quiet");
  auto disposeSecond = value.subscribe([&](const std::string& v) { second.push_back(v); });
  disposeFirst();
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
