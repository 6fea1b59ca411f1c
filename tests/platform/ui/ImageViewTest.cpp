/*
 * Checks what an image view shows while a load is pending, after it succeeds, fails or is
 * overtaken, and where each content mode puts the picture. The first two tests install a fake
 * loader that holds each request until the test finishes or fails it by URL, so the moment before
 * arrival can be examined. The third has no loader and must run the main loop to get its error.
 * The last is pure geometry and needs no view.
 */
#include <gtest/gtest.h>

#include "platform/ui/ImageView.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/FakeImageLoader.h"

using namespace platform;

TEST(ImageViewTest, AUrlShowsThePlaceholderUntilThePictureArrives) {
  auto loader = mztest::FakeImageLoader::install();
  auto placeholder = Image::withColor(Color::lightGray(), {10, 10});
  auto picture = Image::withColor(Color::redColor(), {10, 10});
  auto view = std::make_shared<ImageView>(Rect(0, 0, 40, 40));
  int done = 0;
  view->setImageWithURL("http://img/a.jpg!160x160.jpg", placeholder, [&](const Result<std::shared_ptr<Image>>& r) {
    EXPECT_TRUE(r.ok());
    ++done;
  });
  EXPECT_EQ(view->image(), placeholder);
  // The URL reaches the loader unchanged, with the size suffix after the "!".
  EXPECT_EQ(loader->requests(), (std::vector<std::string>{"http://img/a.jpg!160x160.jpg"}));
  EXPECT_TRUE(loader->finish("http://img/a.jpg!160x160.jpg", picture));
  EXPECT_EQ(view->image(), picture);
  EXPECT_EQ(done, 1);
}

TEST(ImageViewTest, AStaleOrFailedLoadNeverReplacesWhatIsShown) {
  auto loader = mztest::FakeImageLoader::install();
  auto placeholder = Image::withColor(Color::lightGray());
  auto view = std::make_shared<ImageView>(Rect(0, 0, 40, 40));
  view->setImageWithURL("http://img/old.jpg", placeholder);
  view->setImageWithURL("http://img/new.jpg", placeholder);
  // A cell reused for another row must not show the old row's picture.
  loader->finish("http://img/old.jpg", Image::withColor(Color::black()));
  EXPECT_EQ(view->image(), placeholder);
  EXPECT_TRUE(loader->fail("http://img/new.jpg"));
  EXPECT_EQ(view->image(), placeholder);
  // A failed load keeps the URL that was asked for; only the picture stays as it was.
  EXPECT_EQ(view->imageURL(), "http://img/new.jpg");

  int errors = 0;
  // An empty URL reports its error before the call returns, unlike the missing loader below, and
  // the null placeholder clears the picture shown before.
  view->setImageWithURL("", nullptr, [&](const Result<std::shared_ptr<Image>>& r) { errors += r.ok() ? 0 : 1; });
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(view->image(), nullptr);
}

// Depends on no loader being left installed by an earlier test.
TEST(ImageViewTest, WithoutALoaderEveryLoadFailsOnTheMainLoop) {
  auto view = std::make_shared<ImageView>(Rect(0, 0, 40, 40));
  std::string message;
  view->setImageWithURL("http://img/x.png", nullptr, [&](const Result<std::shared_ptr<Image>>& r) {
    if (!r.ok()) message = r.error().message;
  });
  // Still empty because the completion does not run inside the call; settle() delivers it.
  EXPECT_EQ(message, "");
  mztest::settle();
  EXPECT_NE(message.find("no image loader"), std::string::npos);
}

TEST(ImageViewTest, ContentModesPlaceThePicture) {
  const Rect b(0, 0, 100, 50);
  const Size s{20, 10};
  EXPECT_EQ(ImageView::imageRect(s, b, ContentMode::ScaleToFill), b);
  EXPECT_EQ(ImageView::imageRect(s, b, ContentMode::ScaleAspectFit), Rect(0, 0, 100, 50));
  // The ratios are 100/10 = 10 and 50/10 = 5. Fit takes the smaller, giving 50 by 50 at x = (100 -
  // 50) / 2 = 25; fill takes the larger, giving 100 by 100 at y = (50 - 100) / 2 = -25.
  EXPECT_EQ(ImageView::imageRect({10, 10}, b, ContentMode::ScaleAspectFit), Rect(25, 0, 50, 50));
  EXPECT_EQ(ImageView::imageRect({10, 10}, b, ContentMode::ScaleAspectFill), Rect(0, -25, 100, 100));
  EXPECT_EQ(ImageView::imageRect(s, b, ContentMode::Center), Rect(40, 20, 20, 10));
  // The size is kept: x = 100 - 20 = 80 puts it against the right edge, and y = (50 - 10) / 2 = 20
  // centres it.
  EXPECT_EQ(ImageView::imageRect(s, b, ContentMode::Right), Rect(80, 20, 20, 10));
}
