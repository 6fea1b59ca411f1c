/*
 * Runs one upload in steps: startUpload asks for a token, tokenArrived stores it and picks the
 * data or the picture route, and the upload's completion reports the result. Pictures go up one at
 * a time, each completion starting the next index, and the results gather in list order.
 * Completions and progress observers hold the tool weakly, so once the token step is over the
 * owner has to keep it or the upload ends without a call. The token choice and fans type have to
 * be set before startUpload.
 */
#include "media/MZUploadImageTool.h"

#include "media/MZPeLoraUploadTokenService.h"
#include "media/MZQiniuService.h"
#include "media/MZQiniuTokenService.h"
#include "service/PLServiceError.h"

std::shared_ptr<MZUploadImageTool> MZUploadImageTool::initWithUploadImages(
    std::vector<std::shared_ptr<platform::Image>> images, ProgressBlock progress, CompletionOneBlock completionOne,
    CompletionAllBlock completionAll) {
  // The constructor is private, so make_shared cannot reach it. Shared ownership from the start is
  // what lets shared_from_this work later.
  std::shared_ptr<MZUploadImageTool> tool(new MZUploadImageTool());
  tool->mimeType = MZQiniuService::kJpeg;
  // The size has to be read before the list is moved away on the next line.
  tool->completionImageArray.reserve(images.size());
  tool->uploadImageArray = std::move(images);
  tool->progressBlock = std::move(progress);
  tool->completionOneBlock = std::move(completionOne);
  tool->completionAllBlock = std::move(completionAll);
  return tool;
}

// The picture list stays empty here, which is how progressChanged knows to report the plain
// fraction.
std::shared_ptr<MZUploadImageTool> MZUploadImageTool::initWithUploadData(std::optional<std::string> data,
                                                                         std::int64_t mimeType, ProgressBlock progress,
                                                                         CompletionBlock completion) {
  std::shared_ptr<MZUploadImageTool> tool(new MZUploadImageTool());
  tool->uploadData = std::move(data);
  tool->mimeType = mimeType;
  tool->progressBlock = std::move(progress);
  tool->completionBlock = std::move(completion);
  return tool;
}

void MZUploadImageTool::startUpload() {
  // Nothing to send would otherwise end in silence and leave the caller's overlay up for good.
  if ((!uploadData || uploadData->empty()) && uploadImageArray.empty()) {
    finishWithError(PLServiceError::argumentError(), 0);
    return;
  }
  // The token step holds the tool, so an owner that lets go meanwhile still gets its answer.
  auto self = shared_from_this();
  PLResultCompletion<std::string> arrived{[self](platform::Result<std::string> token) { self->tokenArrived(token); },
                                          "upload token"};
  // The request keeps the tool, and the tool does not keep the request: no cycle outlives a reset.
  if (privateToken) {
    MZPeLoraUploadTokenService::getUploadTokenWithBlock(std::move(arrived));
  } else {
    MZQiniuTokenService::getQiniuUploadTokenWithFansType(fansType, std::move(arrived));
  }
}

void MZUploadImageTool::tokenArrived(const platform::Result<std::string>& token) {
  if (!token) {
    finishWithError(token.error(), 0);
    return;
  }
  uploadToken = *token;
  // Bytes go first if both bytes and pictures are set; empty bytes count as none.
  if (uploadData && !uploadData->empty()) {
    startUploadData();
  } else {
    uploadImgaeAtIndex(0);
  }
}

// The first block that is set, in this order, gets the error, so a caller with both list blocks
// hears it once. The index reaches the per-picture block alone.
void MZUploadImageTool::finishWithError(const platform::Error& error, std::int64_t index) {
  if (completionBlock) {
    completionBlock(std::nullopt, error);
  } else if (completionAllBlock) {
    completionAllBlock(std::nullopt, error);
  } else if (completionOneBlock) {
    completionOneBlock(std::nullopt, index, error);
  }
}

void MZUploadImageTool::uploadImgaeAtIndex(std::size_t index) {
  // One past the last picture is the normal end of the list. Without a completionAllBlock, the
  // last per-picture call has already closed the run.
  if (index >= uploadImageArray.size()) {
    if (completionAllBlock) completionAllBlock(completionImageArray, std::nullopt);
    return;
  }
  // The number of pictures already done, which progressChanged adds to the current one's fraction.
  currentTotalProgress = static_cast<double>(index);
  std::weak_ptr<MZUploadImageTool> weakSelf = shared_from_this();
  std::shared_ptr<platform::Progress> progress;
  task_ = MZQiniuService::uploadImageForQiniuWithImage(
      uploadImageArray[index], uploadToken, &progress,
      {[weakSelf, index](const platform::Result<nlohmann::json>& result) {
         auto self = weakSelf.lock();
         if (!self) return;
         // Detached before the next picture starts, so a late report from this one cannot be added
         // to the next one's offset.
         self->observe(nullptr);
         self->task_.reset();
         const auto at = static_cast<std::int64_t>(index);
         if (!result) {
           // The results gathered so far are not handed over; the failing picture's index is.
           if (self->completionAllBlock) {
             self->completionAllBlock(std::nullopt, result.error());
           } else if (self->completionOneBlock) {
             self->completionOneBlock(std::nullopt, at, result.error());
           }
           return;
         }
         // The per-picture block runs before the result is stored and the next upload starts. The
         // local strong pointer keeps the tool alive even if the block drops the owner's
         // reference.
         if (self->completionOneBlock) self->completionOneBlock(*result, at, std::nullopt);
         self->completionImageArray.push_back(*result);
         self->uploadImgaeAtIndex(index + 1);
       },
       "picture upload"});
  // The service hands over the progress object through the pointer argument, so it can be observed
  // only after the call returns.
  if (task_) observe(progress);
}

void MZUploadImageTool::startUploadData() {
  currentTotalProgress = 0;
  std::weak_ptr<MZUploadImageTool> weakSelf = shared_from_this();
  std::shared_ptr<platform::Progress> progress;
  task_ = MZQiniuService::uploadToQiniuWithData(
      *uploadData, mimeType, uploadToken, &progress,
      {[weakSelf](const platform::Result<nlohmann::json>& result) {
         auto self = weakSelf.lock();
         if (!self) return;
         self->observe(nullptr);
         self->task_.reset();
         // Task and observer are already released by now, so a missing block just ends the run
         // quietly. Otherwise the block gets either a result or an error, not both.
         if (!self->completionBlock) return;
         if (!result) {
           self->completionBlock(std::nullopt, result.error());
         } else {
           self->completionBlock(*result, std::nullopt);
         }
       },
       "data upload"});
  if (task_) observe(progress);
}

// Moves the observer from the former progress object to the new one; null just detaches.
void MZUploadImageTool::observe(const std::shared_ptr<platform::Progress>& progress) {
  if (progress_) progress_->setObserver(nullptr);
  progress_ = progress;
  if (!progress_) return;
  // The tool owns the progress object, which holds this observer, so a strong capture would be a
  // cycle that keeps both alive.
  std::weak_ptr<MZUploadImageTool> weakSelf = shared_from_this();
  progress_->setObserver([weakSelf](const platform::Progress& p) {
    if (auto self = weakSelf.lock()) self->progressChanged(p.fractionCompleted());
  });
}

void MZUploadImageTool::progressChanged(double fractionCompleted) {
  if (!progressBlock) return;
  if (!uploadImageArray.empty()) {
    // With four pictures, two done and the third half sent, this is (0.5 + 2) / 4 = 0.625, so the
    // bar runs once over the whole list. Each picture counts the same whatever its size.
    progressBlock((fractionCompleted + currentTotalProgress) / static_cast<double>(uploadImageArray.size()));
  } else {
    progressBlock(fractionCompleted);
  }
}
