#pragma once

#include "tests/goods/lists/GoodsListsTestSupport.h"

namespace goodstest {

// A senior admin of shop 7: goods and groups may be changed.
class GoodsScreenTest : public GoodsTest {
 protected:
  void SetUp() override {
    GoodsTest::SetUp();
    session()->setLevel(1);
  }
};

}  // namespace goodstest
