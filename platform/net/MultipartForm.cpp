/*
 * Gathers form parts in memory in append order. The file-URL variant reads the whole file and then
 * goes through the bytes variant, so both end in the same kind of part.
 */
#include "platform/net/MultipartForm.h"

#include "platform/foundation/Files.h"

namespace platform {

void MultipartForm::appendPartWithFileData(std::string data, std::string name, std::string fileName,
                                           std::string mimeType) {
  parts_.push_back({std::move(name), std::move(fileName), std::move(mimeType),
                    std::make_shared<const std::string>(std::move(data))});
}

Result<void> MultipartForm::appendPartWithFileURL(const std::filesystem::path& file, std::string name,
                                                  std::string fileName, std::string mimeType) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    Error e(kFileErrorDomain, ENOENT, "cannot read " + file.string() + ": not a file");
    // Keeps the first failure only; later ones go back to their caller but do not replace it. No
    // part is added for the failed file.
    if (!error_) error_ = e;
    return e;
  }
  auto bytes = readFile(file);
  if (!bytes) {
    if (!error_) error_ = bytes.error();
    return bytes.error();
  }
  appendPartWithFileData(std::move(bytes).value(), std::move(name), std::move(fileName), std::move(mimeType));
  return {};
}

void MultipartForm::appendPartWithFormData(std::string data, std::string name) {
  parts_.push_back({std::move(name), std::nullopt, {}, std::make_shared<const std::string>(std::move(data))});
}

std::size_t MultipartForm::contentLength() const {
  std::size_t total = 0;
  // Counts data bytes alone: a 3-byte field and a 10-byte file give 13, without names or
  // boundaries.
  for (const auto& p : parts_) total += p.data->size();
  return total;
}

}  // namespace platform
