/*
 * Sends a picture or raw bytes as one multipart upload and turns the reply into its data or an
 * error. Both public uploads end in one helper, which joins the token, the file part and the reply
 * reader. Replies to uploads skip the inherited envelope check, so the reader alone judges their
 * bodies, while failed calls are reworded separately.
 */
#include "media/MZQiniuService.h"

#include "media/UIImage+MZVAddition.h"
#include "service/MZServerConfig.h"
#include "service/MZService.h"
#include "service/PLServiceError.h"

MZQiniuService& MZQiniuService::klass() {
  static MZQiniuService instance;
  return instance;
}

std::string MZQiniuService::baseURL() const { return MZService::serverRoot(MZServerConfig::current().cloudUploadBase); }

std::optional<platform::Error> MZQiniuService::checkServerResponse(
    const PLServiceResponse& response, const std::shared_ptr<platform::HttpTask>& task) const {
  // Downloads keep the base class's check; for other tasks no error here means the body goes on to
  // the reply reader.
  if (isDownloadTask(task)) return PLTorvaneService::checkServerResponse(response, task);
  return std::nullopt;
}

nlohmann::json MZQiniuService::uploadParameters(const std::string& uploadToken) { return {{"token", uploadToken}}; }

std::string MZQiniuService::getMimeTypeString(std::int64_t mimeType) {
  switch (mimeType) {
    case kJpeg:
      return "image/jpeg";
    case kAmr:
      return "audio/AMR";
    default:
      return "unknow";
  }
}

platform::Result<nlohmann::json> MZQiniuService::uploadResultFromReply(const nlohmann::json& reply) {
  // Presence alone decides: a null `data` is still a success, and an error code beside it is not
  // looked at.
  if (reply.is_object() && reply.contains("data")) return reply["data"];
  std::int64_t code = PLServiceError::kReplyWithoutResponse;
  std::string message = PLServiceError::kServerRequestErrorText;
  bool fromServer = false;
  if (reply.is_object()) {
    const auto inner = reply.find("error_response");
    // The nested error object is preferred, and the reply itself serves when that is missing or
    // not an object. {"error_response":{"code":7,"msg":"full"}} gives code 7 and the text "full";
    // {"code":0} keeps both defaults.
    const nlohmann::json& holder = inner != reply.end() && inner->is_object() ? *inner : reply;
    if (auto c = holder.find("code"); c != holder.end()) {
      // A code of 0 or one that is not an integer value is passed over, so the error does not
      // carry 0.
      if (auto value = PLServiceError::integerValue(*c); value && *value != 0) code = *value;
    }
    if (auto msg = holder.find("msg");
        msg != holder.end() && msg->is_string() && !msg->get_ref<const std::string&>().empty()) {
      message = msg->get<std::string>();
      // Marks the text as the server's own, as opposed to the default wording.
      fromServer = true;
    }
  }
  return platform::Error(platform::Error::kURLDomain, code, message, fromServer);
}

platform::Error MZQiniuService::callError(platform::Error error) const {
  // The incoming code and domain are replaced by fixed ones; only the description survives, as
  // context.
  return platform::Error(platform::Error::kURLDomain, PLServiceError::kReplyWithoutResponse,
                         PLServiceError::kServerRequestErrorText)
      .addContext(error.describe());
}

namespace {

std::shared_ptr<platform::HttpTask> sendUpload(std::string bytes, const char* fileName, std::string type,
                                               const std::string& uploadToken,
                                               std::shared_ptr<platform::Progress>* progress,
                                               PLResultCompletion<nlohmann::json> completion) {
  // Held by shared pointer because the form builder below is a copyable callback: its copies share
  // one buffer instead of duplicating the upload.
  auto data = std::make_shared<std::string>(std::move(bytes));
  return MZQiniuService::klass().upload<nlohmann::json>(
      MZQiniuService::kUpload, MZQiniuService::uploadParameters(uploadToken),
      [data, fileName, type = std::move(type)](platform::MultipartForm& form) {
        form.appendPartWithFileData(*data, "file", fileName, type);
      },
      progress, MZQiniuService::uploadResultFromReply, std::move(completion));
}

}  // namespace

std::shared_ptr<platform::HttpTask> MZQiniuService::uploadImageForQiniuWithImage(
    const std::shared_ptr<platform::Image>& image, const std::string& uploadToken,
    std::shared_ptr<platform::Progress>* progress, PLResultCompletion<nlohmann::json> completion) {
  auto jpeg =
      image ? smallTheImageBackData(*image)
            : platform::Result<std::string>(platform::Error(kImageHelperErrorDomain, kImageHelperEmpty, "图片为空"));
  if (!jpeg) {
    // The completion runs before this method returns, and the null task tells the caller that
    // nothing is in flight.
    completion(jpeg.error());
    return nullptr;
  }
  return sendUpload(std::move(*jpeg), "imageTitle", "image/jpg", uploadToken, progress, std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZQiniuService::uploadToQiniuWithData(const std::string& data,
                                                                          std::int64_t mimeType,
                                                                          const std::string& uploadToken,
                                                                          std::shared_ptr<platform::Progress>* progress,
                                                                          PLResultCompletion<nlohmann::json> completion) {
  return sendUpload(data, "dataTitle", getMimeTypeString(mimeType), uploadToken, progress, std::move(completion));
}
