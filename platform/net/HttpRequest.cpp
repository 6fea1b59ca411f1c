/*
 * Case-insensitive header lookup and replacement for requests and replies, plus the cleaned media
 * type that JsonReplyDecoder compares with its accepted types.
 */
#include "platform/net/HttpRequest.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

bool sameName(std::string_view a, std::string_view b) {
  // The size test has to come first, since this form of std::equal reads as many characters of b
  // as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string lastHeader(const HttpHeaders& headers, std::string_view name) {
  for (auto it = headers.rbegin(); it != headers.rend(); ++it) {
    if (sameName(it->first, name)) return it->second;
  }
  return {};
}

}  // namespace

std::string HttpRequest::header(std::string_view name) const { return lastHeader(headers, name); }

void HttpRequest::setHeader(std::string name, std::string value) {
  std::erase_if(headers, [&](const auto& h) { return sameName(h.first, name); });
  headers.emplace_back(std::move(name), std::move(value));
}

std::string HttpResponse::header(std::string_view name) const { return lastHeader(headers, name); }

// " Application/JSON ; charset=utf-8" is cut at the semicolon, trimmed at both ends and lowered to
// "application/json"; without a semicolon find gives npos and the whole value is kept.
std::string HttpResponse::mimeType() const {
  std::string type = header("Content-Type");
  type = type.substr(0, type.find(';'));
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  type.erase(type.begin(), std::find_if(type.begin(), type.end(), notSpace));
  type.erase(std::find_if(type.rbegin(), type.rend(), notSpace).base(), type.end());
  for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return type;
}

}  // namespace platform
