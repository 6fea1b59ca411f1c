#include "platform/ui/ViewCast.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"

namespace platform {
namespace {

// The remembered answer must be dynamic_cast's for every class, asked first or again, whichever
// kind was asked about first.
TEST(ViewCast, AnswersAsTheCastDoesForEveryClassAskedAgain) {
  const std::shared_ptr<View> views[] = {std::make_shared<View>(), std::make_shared<Label>(), std::make_shared<Button>(),
                                         std::make_shared<Switch>()};
  for (int round = 0; round < 2; ++round) {
    for (const auto& view : views) {
      SCOPED_TRACE(typeid(*view).name());
      EXPECT_EQ(viewCast<Control>(view.get()), dynamic_cast<Control*>(view.get()));
      EXPECT_EQ(viewCast<Switch>(view), std::dynamic_pointer_cast<Switch>(view));
      const View* constant = view.get();
      EXPECT_EQ(viewCast<Label>(constant), dynamic_cast<const Label*>(constant));
    }
  }
  EXPECT_EQ(viewCast<Control>(static_cast<View*>(nullptr)), nullptr);
  EXPECT_EQ(viewCast<Switch>(std::shared_ptr<View>()), nullptr);
}

}  // namespace
}  // namespace platform
