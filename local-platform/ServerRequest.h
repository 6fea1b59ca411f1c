#pragma once

#include <map>
#include <string>
#include <vector>

namespace localplatform {

// A request as a loopback server received it.
struct ServerRequest {
  std::string method;
  std::string path;
  std::multimap<std::string, std::string> params;  // query and form body
  struct File {
    std::string name, fileName, contentType, content;
  };
  std::vector<File> files;  // multipart parts
  std::map<std::string, std::string> headers;
  std::string body;
  // The first value of a query or form parameter, else of a multipart field; empty when absent.
  std::string param(const std::string& name) const;
};

}  // namespace localplatform
