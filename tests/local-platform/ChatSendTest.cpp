// Sending in a conversation: a picture or recording names what the upload host keeps, and the
// conversation then holds it with its address; an attachment nobody uploaded is refused.
#include "media/MZQiniuService.h"
#include "media/MZQiniuTokenService.h"
#include "platform/foundation/UrlEncoding.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"

namespace lptest {
namespace {

using nlohmann::json;

// These helpers post and read over plain HTTP instead of going through the chat service, so a test
// can send bodies with a wrong type or a missing field and look at the raw reply code.
class ChatSendTest : public LocalPlatformTest {
 protected:
  // The message travels as JSON inside a form field, so it is percent-encoded; a bare & or = in
  // its text would otherwise split the form. No reply gives a null value and an unreadable reply a
  // discarded one, and both fail the caller's is_object check.
  json send(const json& message) {
    const std::string body = "access_token=" + MZKeyChainController::sharedInstance()->token() +
                             "&data=" + platform::percentEncode(message.dump());
    auto reply = client("MZ_CHAT_API_URL").Post("/mobile/api/send/message", body, "application/x-www-form-urlencoded");
    if (!reply) return json();
    return json::parse(reply->body, nullptr, false);
  }
  // Asks for a single row with m_id=0, which the test takes as the latest message. A failed
  // request or a reply that is not an object gives null.
  json newest(const std::string& uid) {
    auto reply = client("MZ_CHAT_API_URL")
                     .Get("/mobile/api/chat/dialogues?limit=1&m_id=0&uid=" + uid + "&access_token=" +
                          MZKeyChainController::sharedInstance()->token());
    if (!reply) return json();
    auto page = json::parse(reply->body, nullptr, false);
    return page.is_object() ? page["data"]["data_list"][0] : json();
  }
  // Gets an upload token first, since the upload call needs it, and returns the attachment's id
  // and full address. The checks are EXPECT because gtest's ASSERT macros cannot be used in a
  // function that returns a value; a failed upload yields two empty strings.
  std::pair<std::string, std::string> upload(const std::string& bytes, std::int64_t kind) {
    auto token = await<std::string>([](auto done) { MZQiniuTokenService::getQiniuUploadTokenWithFansType(std::nullopt, std::move(done)); });
    EXPECT_TRUE(token);
    auto uploaded = await<json>([&](auto done) { MZQiniuService::uploadToQiniuWithData(bytes, kind, *token, nullptr, std::move(done)); });
    EXPECT_TRUE(uploaded);
    if (!uploaded) return {};
    const auto& id = (*uploaded)["attachment_id"];
    // The id may arrive as a string or a number. A number is turned into text with dump, which
    // would put quotes around a string.
    return {id.is_string() ? id.get<std::string>() : id.dump(), (*uploaded)["attachment_full_url"].get<std::string>()};
  }
};

TEST_F(ChatSendTest, PicturesAndRecordingsAreKeptWithTheirUploadedAddress) {
  signIn();
  choose(11);
  // Both uploads come before the table, because its rows embed the returned ids and addresses.
  const auto [voiceId, voiceUrl] = upload("#!AMR\n\x3c\x00\x00", MZQiniuService::kAmr);
  const auto [pictureId, pictureUrl] = upload("\xff\xd8\xff\xe0 jpeg", MZQiniuService::kJpeg);

  struct Case {
    json message;
    int code;
    std::string type, resource;
  };
  // The stored address follows the uploaded id in content: a voice message with an empty or null
  // resource_url still ends up with the upload's address. An id nobody uploaded gives 20003, even
  // when the message brings its own address, while an array as content gives 20002.
  const std::vector<Case> cases = {
      {{{"uid", "buyer-501"}, {"fans_type", "weixin"}, {"response_type", "voice"}, {"content", voiceId}, {"resource_url", ""}}, 0, "voice", voiceUrl},
      {{{"uid", "buyer-501"}, {"fans_type", "weixin"}, {"response_type", "image"}, {"content", pictureId}, {"resource_url", pictureUrl}}, 0, "image", pictureUrl},
      {{{"uid", "buyer-501"}, {"fans_type", "weixin"}, {"response_type", "text"}, {"content", "有货"}, {"resource_url", ""}}, 0, "text", ""},
      {{{"uid", "buyer-501"}, {"response_type", "image"}, {"content", "999"}, {"resource_url", ""}}, 20003, "", ""},
      {{{"uid", "buyer-501"}, {"response_type", "voice"}, {"content", "../etc"}, {"resource_url", "http://elsewhere/x.amr"}}, 20003, "", ""},
      {{{"uid", "buyer-501"}, {"response_type", "image"}, {"content", json::array()}}, 20002, "", ""},
      {{{"uid", "buyer-501"}, {"response_type", "voice"}, {"content", voiceId}, {"resource_url", nullptr}}, 0, "voice", voiceUrl},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.dump());
    auto reply = send(c.message);
    ASSERT_TRUE(reply.is_object());
    EXPECT_EQ(reply["code"], c.code);
    // A refused message adds no row to compare, so the remaining checks are for accepted ones.
    if (c.code != 0) continue;
    auto shown = newest("buyer-501");
    // Matching ids prove that the row read back is the one just sent; the first and last cases
    // expect the same type and address, so those alone could not tell them apart.
    EXPECT_EQ(shown["m_id"], reply["data"]["m_id"]);
    EXPECT_EQ(shown["message_type"], c.type);
    EXPECT_EQ(shown["resource_url"], c.resource);
  }
  // The renditions the chat asks for are served from the upload.
  for (const auto& [url, suffix] : {std::pair{pictureUrl, "!160x160.jpg"}, std::pair{voiceUrl, "!12k.amr"}}) {
    // Cutting off the static host's base leaves the path, to which the rendition's suffix is
    // added.
    auto served = client("MZ_STATIC_FILE_URL").Get(url.substr(config.staticFileBase.size()) + suffix);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200) << suffix;
  }
  // An id that was never uploaded must give 404, which shows that the host does not answer 200 to
  // just any rendition path.
  auto missing = client("MZ_STATIC_FILE_URL").Get("/uploads/999!160x160.jpg");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

}  // namespace
}  // namespace lptest
