#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Error.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpTask.h"
#include "platform/net/Progress.h"

// One upload to the cloud store: a token first (the shop's private one or the cloud store's), then
// either the pictures of a list one after another or one block of bytes. The caller keeps the
// tool until its final block; the tool keeps itself alive only while the token is asked for.
// Every run ends in exactly one final block (a list's `completionAllBlock`, else the per-picture
// block; a data upload's `completionBlock`), also when there is nothing to send.
class MZUploadImageTool : public std::enable_shared_from_this<MZUploadImageTool> {
 public:
  using ProgressBlock = std::function<void(double fraction)>;
  using CompletionBlock =
      std::function<void(const std::optional<nlohmann::json>& result, const std::optional<platform::Error>& error)>;
  using CompletionOneBlock = std::function<void(const std::optional<nlohmann::json>& result, std::int64_t index,
                                                const std::optional<platform::Error>& error)>;
  using CompletionAllBlock = std::function<void(const std::optional<std::vector<nlohmann::json>>& results,
                                                const std::optional<platform::Error>& error)>;

  static std::shared_ptr<MZUploadImageTool> initWithUploadImages(std::vector<std::shared_ptr<platform::Image>> images,
                                                                 ProgressBlock progress, CompletionOneBlock completionOne,
                                                                 CompletionAllBlock completionAll);
  // mimeType: 1 a JPEG picture, 2 an AMR voice file; the bytes are sent as given.
  static std::shared_ptr<MZUploadImageTool> initWithUploadData(std::optional<std::string> data, std::int64_t mimeType,
                                                               ProgressBlock progress, CompletionBlock completion);

  void setPrivateToken(bool privateToken) { this->privateToken = privateToken; }
  void setFansType(std::optional<std::string> fansType) { this->fansType = std::move(fansType); }
  void startUpload();

  bool privateToken = false;
  std::optional<std::string> fansType;
  std::string uploadToken;
  CompletionBlock completionBlock;
  ProgressBlock progressBlock;
  std::int64_t mimeType = 1;
  std::optional<std::string> uploadData;
  std::vector<std::shared_ptr<platform::Image>> uploadImageArray;
  std::vector<nlohmann::json> completionImageArray;
  CompletionOneBlock completionOneBlock;
  CompletionAllBlock completionAllBlock;
  double currentTotalProgress = 0;

 private:
  MZUploadImageTool() = default;
  void tokenArrived(const platform::Result<std::string>& token);
  void uploadImgaeAtIndex(std::size_t index);
  void startUploadData();
  void observe(const std::shared_ptr<platform::Progress>& progress);
  void progressChanged(double fractionCompleted);
  // The one final block of a run that ends before its files, for `index` in a list.
  void finishWithError(const platform::Error& error, std::int64_t index);

  std::shared_ptr<platform::Progress> progress_;
  std::shared_ptr<platform::HttpTask> task_;
};
