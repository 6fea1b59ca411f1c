/*
 * Compares kindCast with the standard casts on views and view controllers, through raw, const and
 * shared pointers. Objects of several classes are held by base pointer, so the answer has to come
 * from the object itself, and null input is checked apart from the rest.
 */
#include "platform/ui/KindCast.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/ViewController.h"

namespace platform {
namespace {

// The remembered answer must be dynamic_cast's for every class, asked first or again, whichever
// kind was asked about first.
TEST(KindCast, AnswersAsTheCastDoesForEveryClassAskedAgain) {
  const std::shared_ptr<View> views[] = {std::make_shared<View>(), std::make_shared<Label>(), std::make_shared<Button>(),
                                         std::make_shared<Switch>()};
  // The second round puts the same questions to the same objects, so answers remembered from the
  // first are compared too.
  for (int round = 0; round < 2; ++round) {
    for (const auto& view : views) {
      // typeid of the dereferenced pointer names the actual class, so a failure tells which object
      // it concerns.
      SCOPED_TRACE(typeid(*view).name());
      EXPECT_EQ(kindCast<Control>(view.get()), dynamic_cast<Control*>(view.get()));
      EXPECT_EQ(kindCast<Switch>(view), std::dynamic_pointer_cast<Switch>(view));
      const View* constant = view.get();
      EXPECT_EQ(kindCast<const Label>(constant), dynamic_cast<const Label*>(constant));
    }
  }
  const std::shared_ptr<ViewController> controllers[] = {std::make_shared<ViewController>(),
                                                         std::make_shared<NavigationController>()};
  for (const auto& controller : controllers) {
    EXPECT_EQ(kindCast<NavigationController>(controller), std::dynamic_pointer_cast<NavigationController>(controller));
  }
  // A null pointer has no object whose class could be looked up. The static_cast supplies the
  // source type, which a bare nullptr lacks.
  EXPECT_EQ(kindCast<Control>(static_cast<View*>(nullptr)), nullptr);
  EXPECT_EQ(kindCast<Switch>(std::shared_ptr<View>()), nullptr);
}

}  // namespace
}  // namespace platform
