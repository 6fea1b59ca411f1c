/*
 * Builds HTTP request values without sending them. Both builders first check the method, URL and
 * parameter shape, returning an error instead of a partial request, then start from the shared
 * default headers. Plain requests carry form-encoded parameters in the URL or the body, depending
 * on the method; multipart requests turn them into form parts and let the caller add more.
 */
#include "platform/net/FormRequestBuilder.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/UrlEncoding.h"

namespace platform {
namespace {

Result<UrlParts> checkedUrl(const std::string& method, const std::string& url) {
  if (method.empty()) return Error(Error::kURLDomain, FormRequestBuilder::kBadURL, "request without a method");
  auto parts = parseUrl(url);
  if (!parts || (parts->scheme != "http" && parts->scheme != "https")) {
    return Error(Error::kURLDomain, FormRequestBuilder::kBadURL, "bad URL: " + url);
  }
  return *parts;
}

// "zh_CN.UTF-8" -> "zh-CN"; the C locale says nothing.
std::string languageTag(std::string locale) {
  // Cuts the charset or modifier, so "sr_RS@latin" gives "sr-RS"; with neither present, npos keeps
  // the whole string.
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return {};
  for (char& c : locale) {
    if (c == '_') c = '-';
  }
  return locale;
}

// LANGUAGE may hold a colon-separated list and wins over LANG when non-empty. "zh_CN.UTF-8:en_US"
// becomes "zh-CN;q=1, en-US;q=0.9".
std::string acceptLanguage() {
  std::vector<std::string> tags;
  std::string list;
  if (const char* v = std::getenv("LANGUAGE"); v && *v)
    list = v;
  else if (const char* l = std::getenv("LANG"); l && *l)
    list = l;
  std::size_t start = 0;
  // Empty and C/POSIX entries are skipped without using up one of the six places. The cap keeps
  // the lowest weight at 0.5.
  while (start <= list.size() && tags.size() < 6) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    if (auto tag = languageTag(list.substr(start, end - start)); !tag.empty()) tags.push_back(tag);
    start = end + 1;
  }
  if (tags.empty()) tags.push_back("zh-Hans-CN");
  std::string out;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    char q[16];
    std::snprintf(q, sizeof q, "%0.1g", 1.0 - 0.1 * static_cast<double>(i));
    if (i) out += ", ";
    out += tags[i] + ";q=" + q;
  }
  return out;
}

std::string asciiOnly(const std::string& text) {
  std::string out;
  for (unsigned char c : text) out.push_back(c < 0x80 && c >= 0x20 ? static_cast<char>(c) : '?');
  return out;
}

std::string userAgent() {
  const BundleInfo& info = Bundle::main();
  std::string name = info.executableName.empty() ? info.identifier : info.executableName;
  std::string version = info.shortVersion.empty() ? info.bundleVersion : info.shortVersion;
  std::string system = "0";
  if (utsname u{}; uname(&u) == 0) system = u.release;
  char text[512];
  // snprintf cuts the text at 511 characters if the names are very long.
  std::snprintf(text, sizeof text, "%s/%s (%s; iOS %s; Scale/%0.2f)", name.c_str(), version.c_str(), "Linux",
                system.c_str(), 2.0);
  return asciiOnly(text);
}

}  // namespace

bool FormRequestBuilder::encodesParametersInURI(const std::string& method) {
  return method == "GET" || method == "HEAD" || method == "DELETE";
}

HttpHeaders FormRequestBuilder::defaultHeaders() {
  // Built on the first call and kept for the life of the process, so later changes to LANGUAGE or
  // LANG have no effect.
  static const HttpHeaders headers = {{"Accept-Language", acceptLanguage()}, {"User-Agent", userAgent()}};
  return headers;
}

Result<HttpRequest> FormRequestBuilder::requestWithMethod(const std::string& method, const std::string& url,
                                                          const nlohmann::json& parameters) {
  MZ_TRY(UrlParts parts, checkedUrl(method, url));
  if (!parameters.is_null() && !parameters.is_object()) {
    return Error(Error::kURLDomain, kBadURL, "request parameters must be an object");
  }
  HttpRequest request;
  request.method = method;
  request.url = url;
  request.headers = defaultHeaders();
  std::string query = formEncode(parameters);
  if (encodesParametersInURI(method)) {
    if (!query.empty())
      request.url += (parts.query.empty() ? (url.find('?') == std::string::npos ? "?" : "") : "&") + query;
  } else if (!parameters.is_null()) {
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.body = std::move(query);
  }
  return request;
}

Result<HttpRequest> FormRequestBuilder::multipartFormRequestWithMethod(
    const std::string& method, const std::string& url, const nlohmann::json& parameters,
    const std::function<void(MultipartForm&)>& body) {
  MZ_TRY(UrlParts parts, checkedUrl(method, url));
  (void)parts;
  if (!parameters.is_null() && !parameters.is_object()) {
    return Error(Error::kURLDomain, kBadURL, "request parameters must be an object");
  }
  MultipartForm form;
  // Parameters go in before the callback runs, so the caller's parts follow them. A pair without a
  // value becomes an empty part.
  for (const auto& [name, value] : formPairs(parameters)) form.appendPartWithFormData(value.value_or(""), name);
  if (body) body(form);
  // Failures while adding parts are kept in the form, so this one check must come after the
  // callback and before the form is moved into the request.
  if (form.error()) return Error(*form.error()).addContext("multipart form of " + redactedUrl(url));
  HttpRequest request;
  request.method = method;
  request.url = url;
  request.headers = defaultHeaders();
  request.multipart = std::move(form);
  return request;
}

}  // namespace platform
