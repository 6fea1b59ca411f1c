#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"

namespace platform {

// A multipart/form-data body: plain fields and file parts, sent in the order they were appended.
class MultipartForm {
 public:
  struct Part {
    std::string name;
    std::optional<std::string> fileName;  // file parts only
    std::string mimeType;                 // empty for plain fields
    std::shared_ptr<const std::string> data;
  };

  // A file part from bytes.
  void appendPartWithFileData(std::string data, std::string name, std::string fileName, std::string mimeType);
  // A file part read from disk now. A file that cannot be read is remembered as the form's error, and
  // the request built from the form fails with it.
  Result<void> appendPartWithFileURL(const std::filesystem::path& file, std::string name, std::string fileName,
                                     std::string mimeType);
  // A plain field.
  void appendPartWithFormData(std::string data, std::string name);

  const std::vector<Part>& parts() const { return parts_; }
  const std::optional<Error>& error() const { return error_; }
  std::size_t contentLength() const;

 private:
  std::vector<Part> parts_;
  std::optional<Error> error_;
};

}  // namespace platform
