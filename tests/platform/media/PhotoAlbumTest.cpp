/*
 * Saves small pictures through the shared photo album and checks both the result given to the
 * completion and the album's own list of calls. The saves go through one helper, which starts the
 * save, shows that nothing has been reported yet, and then runs the main loop so that the result
 * can be read as a plain value. The cases cover a granted save, scripted answers, an empty
 * picture, and a folder path already taken by a file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/media/PhotoAlbum.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;

namespace {

// An empty optional means the completion never ran; a filled one holds the success or the error,
// so callers check the two layers in that order. The completion writes to a local by reference and
// therefore has to run within runPending(), before this returns.
std::optional<Result<std::filesystem::path>> saveAndWait(const Image& image) {
  std::optional<Result<std::filesystem::path>> got;
  PhotoAlbum::shared()->saveImage(image, [&](Result<std::filesystem::path> r) { got = std::move(r); });
  EXPECT_FALSE(got.has_value()) << "the completion comes from the main loop, not from inside the call";
  RunLoop::main().runPending();
  return got;
}

}  // namespace

TEST(PhotoAlbumTest, AGrantedSaveWritesAPngBelowTheHomeThatDecodesToThePicture) {
  Image picture(3, 2, 2, Color::rgb255(255, 80, 80));
  picture.setPixel(0, 0, Color::black());
  auto got = saveAndWait(picture);
  ASSERT_TRUE(got && got->ok());
  const auto file = **got;
  EXPECT_EQ(file.parent_path(), AppPaths::home() / "Media" / "Album");
  auto back = ImageCodec::readFile(file);
  ASSERT_TRUE(back.ok()) << back.error().describe();
  EXPECT_EQ(back->pixelWidth(), 3);
  EXPECT_EQ(back->pixel(0, 0), Color::black());
  ASSERT_EQ(PhotoAlbum::shared()->calls().size(), 1u);
  EXPECT_EQ(PhotoAlbum::shared()->calls()[0].file, file);

  auto second = saveAndWait(picture);
  ASSERT_TRUE(second && second->ok());
  EXPECT_NE(**second, file) << "a second save keeps the first picture";
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(PhotoAlbumTest, ScriptedAnswersAndEmptyPicturesWriteNothingAndReportWhy) {
  struct Case {
    const char* name;
    PhotoAlbum::Answer answer;
    Image image;
    std::int64_t code;
    bool authorized;
  };
  const std::vector<Case> cases = {
      {"denied", PhotoAlbum::Answer::Denied, Image(2, 2, 1, Color::black()), PhotoAlbum::kDenied, false},
      {"write failure", PhotoAlbum::Answer::Failure, Image(2, 2, 1, Color::black()), PhotoAlbum::kWriteFailed, true},
      {"empty picture", PhotoAlbum::Answer::Granted, Image(), PhotoAlbum::kEmptyImage, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the album of the case before. The next shared() has to start with no calls, or the
    // count of 1 below would be 2 in the second case.
    PhotoAlbum::setShared(nullptr);
    PhotoAlbum::shared()->setAnswer(c.answer);
    EXPECT_EQ(PhotoAlbum::shared()->isAuthorized(), c.authorized);
    auto got = saveAndWait(c.image);
    ASSERT_TRUE(got.has_value());
    ASSERT_FALSE(got->ok());
    EXPECT_EQ(got->error().domain, kPhotoAlbumErrorDomain);
    EXPECT_EQ(got->error().code, c.code);
    ASSERT_EQ(PhotoAlbum::shared()->calls().size(), 1u);
    EXPECT_TRUE(PhotoAlbum::shared()->calls()[0].file.empty());
    // The folder may be missing or present but empty; only a file inside it fails the case.
    EXPECT_FALSE(std::filesystem::exists(PhotoAlbum::folder()) && !std::filesystem::is_empty(PhotoAlbum::folder()));
  }
}

TEST(PhotoAlbumTest, AnUnwritableAlbumFolderIsAFailureNotACrash) {
  // Only the parent is made, because the fopen below needs the name Album to be free.
  std::filesystem::create_directories(AppPaths::home() / "Media");
  // A file where the folder should be.
  { FILE* f = std::fopen((AppPaths::home() / "Media" / "Album").c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
  auto got = saveAndWait(Image(2, 2, 1, Color::black()));
  ASSERT_TRUE(got.has_value());
  EXPECT_FALSE(got->ok());
}
