// What the local platform reads from outside: its data files, gateway and chat back-end requests,
// chat socket lines and control bodies (a bad reply's among them). Every answer must be made (no throw, no crash), and a JSON
// answer must be JSON.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/QuietLog.h"
#include "local-platform/PlatformCore.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/UrlEncoding.h"

namespace {

// Made once per kind and never destroyed, as the fuzzer's process ends without tearing down.
localplatform::PlatformCore* signedInCore() {
  auto data = localplatform::SampleData::load(MZ_LOCAL_PLATFORM_DATA);
  if (!data) std::abort();
  auto* c = new localplatform::PlatformCore(std::move(data).value());
  localplatform::ServerRequest signIn;
  signIn.method = "POST";
  signIn.path = "/gw/oauth/token/1.0.0/get";
  signIn.params = {{"username", "13800000000"}, {"password", "shop1234"}, {"client_id", "local-client-id"},
                   {"grant_type", "password"}};
  c->gateway(signIn);
  return c;
}

localplatform::PlatformCore& core() {
  static auto* made = signedInCore();
  return *made;
}

// A platform of its own for the bad replies a control body asks for: those answers are whatever the
// body said, JSON or not.
localplatform::PlatformCore& badReplyCore() {
  static auto* made = signedInCore();
  return *made;
}

// The sample files as text, read once.
const std::map<std::string, std::string>& sampleTexts() {
  static const auto texts = [] {
    std::map<std::string, std::string> read;
    for (const char* name : localplatform::SampleData::kFiles) {
      auto text = platform::readFile(std::string(MZ_LOCAL_PLATFORM_DATA) + "/" + name + ".json");
      if (!text) std::abort();
      read[name] = *text;
    }
    return read;
  }();
  return texts;
}

void checkJson(const localplatform::HttpAnswer& answer) {
  if (answer.contentType != "application/json") return;
  if (nlohmann::json::parse(answer.body, nullptr, false).is_discarded()) std::abort();
}

// "path\nform body"; the signed-in token is added unless the body names one.
localplatform::ServerRequest requestOf(std::string_view text) {
  localplatform::ServerRequest r;
  r.method = "POST";
  const auto cut = text.find('\n');
  r.path = std::string(text.substr(0, cut));
  if (cut != std::string_view::npos) {
    r.body = std::string(text.substr(cut + 1));
    for (const auto& [k, v] : platform::parseFormText(r.body)) r.params.emplace(k, v);
  }
  if (!r.params.count("access_token")) r.params.emplace("access_token", "local-access-1");
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quietLog();
  if (size < 2) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  switch (data[0] % 6) {
    case 0: {
      auto texts = sampleTexts();
      texts[localplatform::SampleData::kFiles[data[1] % std::size(localplatform::SampleData::kFiles)]] = std::string(rest);
      auto parsed = localplatform::SampleData::fromTexts(texts);
      if (parsed) localplatform::PlatformCore fresh(std::move(parsed).value());
      break;
    }
    case 1: {
      auto request = requestOf(rest);
      if (data[1] & 1) request.path = "/gw/oauthentry/" + request.path;
      checkJson(core().gateway(request));
      break;
    }
    case 2: {
      auto request = requestOf(rest);
      request.path = "/mobile/api/" + request.path;
      checkJson(core().chatApi(request));
      break;
    }
    case 3:
      core().chatLine(data[1] % 2, std::string(rest));
      break;
    case 4: {
      // A bad reply asked for, then the call it answers, so nothing asked for stays queued.
      localplatform::ServerRequest r;
      r.method = "POST";
      r.path = "/bad-reply";
      r.body = std::string(rest);
      std::vector<std::string> pushes;
      checkJson(badReplyCore().control(r, pushes));
      auto asked = nlohmann::json::parse(r.body, nullptr, false);
      if (asked.is_object() && asked["method"].is_string()) {
        auto call = requestOf("");
        call.path = "/gw/oauthentry/" + asked["method"].get<std::string>();
        (void)badReplyCore().gateway(call);
      }
      break;
    }
    default: {
      localplatform::ServerRequest r;
      r.method = "POST";
      static const char* const paths[] = {"/buyer-message",    "/desktop-client", "/reception-state", "/waiting-message",
                                          "/waiting-received", "/slow-reply",     "/release-reply"};
      r.path = paths[data[1] % std::size(paths)];
      r.body = std::string(rest);
      std::vector<std::string> pushes;
      checkJson(core().control(r, pushes));
    }
  }
  return 0;
}
