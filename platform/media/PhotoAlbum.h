#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"

namespace platform {

inline constexpr const char* kPhotoAlbumErrorDomain = "platform.album";

// The saved-photos album. The stand-in keeps every saved picture as a PNG file in a folder below
// the application's home and records each call; what the system would answer (access granted,
// access denied, a failed write) is set by the program's settings or by a test.
class PhotoAlbum {
 public:
  enum class Answer { Granted, Denied, Failure };
  enum ErrorCode : std::int64_t { kDenied = 1, kWriteFailed = 2, kEmptyImage = 3 };
  // The errors' messages, in the bundle's words.
  static constexpr const char* kSaveFailedText = "Save failed";
  static constexpr const char* kDeniedText = "No access to the photo album";
  struct Call {
    std::size_t pixelWidth = 0;
    std::size_t pixelHeight = 0;
    Answer answer = Answer::Granted;
    std::filesystem::path file;  // empty when nothing was written
  };
  using Completion = std::function<void(Result<std::filesystem::path>)>;

  virtual ~PhotoAlbum() = default;

  static std::shared_ptr<PhotoAlbum> shared();
  // Null restores a fresh default album.
  static void setShared(std::shared_ptr<PhotoAlbum> album);

  // Whether the user lets the application write into the album.
  virtual bool isAuthorized() const { return answer_ != Answer::Denied; }
  // Writes the picture; the completion runs once, on the main loop, with the file or the error.
  virtual void saveImage(const Image& image, Completion completion);

  void setAnswer(Answer answer) { answer_ = answer; }
  Answer answer() const { return answer_; }
  const std::vector<Call>& calls() const { return calls_; }
  static std::filesystem::path folder();

 private:
  Result<std::filesystem::path> write(const Image& image);

  Answer answer_ = Answer::Granted;
  std::vector<Call> calls_;
  unsigned next_ = 1;
};

}  // namespace platform
