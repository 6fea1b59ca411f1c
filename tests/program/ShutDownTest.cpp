// The end of a run right after a large first inbox page: the list's store work finishes before the
// shared objects go, so the next run finds every conversation.
#include <gtest/gtest.h>

#include "chat/screens/MZCustomerViewModel.h"
#include "program/MZProgram.h"
#include "tests/chat/screens/InboxTestSupport.h"

namespace {

using namespace inboxtest;

class ShutDown : public InboxTest {};

// 10,000 conversations sharing their first values (one admin, no buyer): the list save compared each
// with every earlier one, and the quit waited minutes for it; the page's store work also went on in
// two steps (the old list deleted, then the new one saved from the main loop), and a quit between
// them kept nothing.
TEST_F(ShutDown, AQuitRightAfterALargeFirstPageKeepsEveryConversation) {
  constexpr int kConversations = 10000;
  http->on("GET", chatPath("logging/status")).json({{"code", 0}, {"msg", ""}, {"data", false}});
  http->on("GET", chatPath("chat/fans/list")).once().json(pageOf("c", kConversations));
  auto model = MZCustomerViewModel::make();
  model->reloadDataFromServer(true, true, {});
  ASSERT_TRUE(mztest::runUntil([&] { return model->customerMessages.size() == kConversations; }, std::chrono::seconds(120)));
  model.reset();

  MZProgram::shutDown();
  const auto uids = storedUids();
  EXPECT_EQ(uids.size(), static_cast<std::size_t>(kConversations));
}

}  // namespace
