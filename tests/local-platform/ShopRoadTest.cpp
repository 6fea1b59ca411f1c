// The shop's return address over libcurl against the local platform: the sample shop's address, a
// save that the next read returns, and the shop without one.
#include "shop/MZAddressService.h"
#include "shop/MZReturnAddressService.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"

namespace lptest {
namespace {

// Reads and saves the return address through the app's services. Each test chooses its shop after
// SetUp has signed in, then calls read, which turns the callback into a returned result.
class ShopRoad : public LocalPlatformTest {
 protected:
  void SetUp() override {
    LocalPlatformTest::SetUp();
    signIn();
  }
  platform::Result<MZReturnAddressModel> read() {
    std::optional<platform::Result<MZReturnAddressModel>> answer;
    MZReturnAddressService::getReturnAddressWithResultBlock(
        {[&](platform::Result<MZReturnAddressModel> a) { answer = std::move(a); }, "read"});
    EXPECT_TRUE(mztest::runUntil([&] { return answer.has_value(); }));
    // A missing answer has already failed the expectation above; the error returned here keeps the
    // empty optional from being read.
    return answer ? std::move(*answer) : platform::Result<MZReturnAddressModel>(platform::Error("test", 1, "no answer"));
  }
};

TEST_F(ShopRoad, TheReturnAddressIsReadSavedAndReadBack) {
  choose(11);
  auto address = read();
  ASSERT_TRUE(address) << address.error();
  EXPECT_EQ(address->county_id, "330106");
  EXPECT_EQ(address->contact_name, "林先生");
  address->address = "文三路100号";
  // The phone is cleared as an absent value but reads back as an empty text, not as absent.
  address->phone1.reset();
  std::optional<platform::Result<bool>> saved;
  MZReturnAddressService::saveReturnAddressWithReturnAddressModel(
      *address, {[&](platform::Result<bool> s) { saved = std::move(s); }, "save"});
  ASSERT_TRUE(mztest::runUntil([&] { return saved.has_value(); }));
  ASSERT_TRUE(*saved) << saved->error();
  // Two steps: the first star opens the optional, the second the result's own bool.
  EXPECT_TRUE(**saved);
  auto again = read();
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->address, "文三路100号");
  EXPECT_EQ(again->phone1, "");

  // The district lookup names the sample region.
  std::optional<platform::Result<Province>> district;
  // Takes the district's id and then its city's; the answer is a province that holds the city,
  // which holds the district.
  MZAddressService::getBlockInfoWithId("330106", "330100", {[&](platform::Result<Province> p) { district = std::move(p); }, "d"});
  ASSERT_TRUE(mztest::runUntil([&] { return district.has_value(); }));
  ASSERT_TRUE(*district) << district->error();
  EXPECT_EQ((*district)->cities.at(0).blocks.at(0).name, "西湖区");
}

TEST_F(ShopRoad, AShopWithoutAReturnAddressAnswersItsOwnCode) {
  choose(12);
  auto address = read();
  ASSERT_FALSE(address);
  // Having no address is an error with its own code, not a success with empty fields.
  EXPECT_EQ(address.error().code, 50000);
}

}  // namespace
}  // namespace lptest
