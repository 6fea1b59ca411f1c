#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "service/PLTorvaneService.h"

// Uploads to the cloud store: a multipart POST to the upload host's root with the form field
// `token` and one file part `file`; the reply's `data` is the result.
class MZQiniuService : public PLTorvaneService {
 public:
  enum MimeType : std::int64_t { kJpeg = 1, kAmr = 2 };

  static MZQiniuService& klass();
  // The upload host's root; nothing is appended.
  static constexpr PLServiceEndpoint kUpload{""};

  std::string baseURL() const override;
  bool needsToken() const override { return false; }
  std::string token() const override { return {}; }
  // The reply's `data` decides, not an envelope.
  std::optional<platform::Error> checkServerResponse(const PLServiceResponse& response,
                                                     const std::shared_ptr<platform::HttpTask>& task) const override;
  // A refused status or a failed transfer is a failure whatever body came with it, told as the
  // request error; the transport's own text stays in the log context.
  platform::Error callError(platform::Error error) const override;

  static nlohmann::json uploadParameters(const std::string& uploadToken);
  static std::string getMimeTypeString(std::int64_t mimeType);
  // The `data` member of an object reply, any JSON value; otherwise the reply's error: code from
  // `error_response`.`code` or `code` (else -100001), message from `msg` (else "服务器请求错误").
  static platform::Result<nlohmann::json> uploadResultFromReply(const nlohmann::json& reply);

  // The picture as JPEG under the upload cap, named "imageTitle", "image/jpg". A picture that
  // cannot be brought under the cap is answered at once, and no request is made.
  static std::shared_ptr<platform::HttpTask> uploadImageForQiniuWithImage(const std::shared_ptr<platform::Image>& image,
                                                                          const std::string& uploadToken,
                                                                          std::shared_ptr<platform::Progress>* progress,
                                                                          PLResultCompletion<nlohmann::json> completion);
  // The bytes as given, named "dataTitle", typed by the kind.
  static std::shared_ptr<platform::HttpTask> uploadToQiniuWithData(const std::string& data, std::int64_t mimeType,
                                                                   const std::string& uploadToken,
                                                                   std::shared_ptr<platform::Progress>* progress,
                                                                   PLResultCompletion<nlohmann::json> completion);
};
