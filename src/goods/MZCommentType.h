#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The kinds of answer a buyer-message field asks for: the key stored in the field and the name the
// merchant reads.
class MZCommentType {
 public:
  static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
  static constexpr const char* kTextType = "text";

  std::string type;
  std::string displayType;

  // The seven types in their fixed order; the same list on every call.
  static const std::vector<MZCommentType>& getAllTypes();
  // Exact, case-sensitive keys only.
  static std::optional<MZCommentType> getTypeByKey(const std::string& key);
  static std::size_t indexOfType(const std::string& key);
};
