/*
 * Holds the answer types in one fixed table and searches it by key from the front; looking up a
 * type goes through the index search, so both agree on which keys are known.
 */
#include "goods/MZCommentType.h"

const std::vector<MZCommentType>& MZCommentType::getAllTypes() {
  static const std::vector<MZCommentType> types = {
      {"text", "文本格式"}, {"tel", "数字格式"}, {"email", "邮件格式"},  {"date", "日期"},
      {"time", "时间"},     {"id_no", "身份证号码"}, {"image", "图片"},
  };
  return types;
}

std::optional<MZCommentType> MZCommentType::getTypeByKey(const std::string& key) {
  const auto index = indexOfType(key);
  // kNotFound is the largest size_t and must never be used as an index.
  if (index == kNotFound) return std::nullopt;
  return getAllTypes()[index];
}

std::size_t MZCommentType::indexOfType(const std::string& key) {
  const auto& types = getAllTypes();
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (types[i].type == key) return i;
  }
  return kNotFound;
}
