/*
 * Finds a request's parameter; a multipart part with a file name is an upload and never matches.
 */
#include "local-platform/ServerRequest.h"

namespace localplatform {

std::string ServerRequest::param(const std::string& name) const {
  auto it = params.find(name);
  if (it != params.end()) return it->second;
  for (const auto& f : files) {
    if (f.name == name && f.fileName.empty()) return f.content;
  }
  return {};
}

}  // namespace localplatform
