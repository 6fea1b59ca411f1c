// The JSON mapper against arbitrary JSON text: a model that holds its own kind, numbers, flags and
// text. Nothing may crash or recurse without bound, and what maps must write JSON that maps again.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/JsonMapper.h"
#include "platform/foundation/JsonText.h"

namespace {

struct Node {
  std::string name;
  std::int32_t count = 0;
  std::optional<double> price;
  bool flag = false;
  std::shared_ptr<Node> parent;
  std::vector<Node> children;
  nlohmann::json extra;
  static const platform::JsonModel<Node>& jsonModel() {
    static const auto model = platform::JsonModel<Node>("Node")
                                  .required("name", &Node::name)
                                  .optional("count", &Node::count)
                                  .optional("price", &Node::price)
                                  .optional("flag", &Node::flag)
                                  .optional("parent", &Node::parent)
                                  .optional("children", &Node::children)
                                  .optional("extra", &Node::extra);
    return model;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = platform::parseJsonText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!value) return 0;
  auto node = platform::fromJson<Node>(*value);
  (void)platform::fromJsonArray<Node>(*value);
  if (!node) return 0;
  auto again = platform::fromJson<Node>(platform::toJson(*node));
  if (!again || Node::jsonModel().valueString(*again) != Node::jsonModel().valueString(*node)) std::abort();
  return 0;
}
