#pragma once

#include <memory>
#include <string>

#include "platform/foundation/JsonMapper.h"

// One buyer-message field of a goods item. Screens tell fields apart by object identity, so the
// lists hold shared records and two fields with equal contents stay two fields.
class CommentModel {
 public:
  std::string name;
  std::string type;
  std::string multiple = "0";
  std::string required = "0";

  // A separate record with the same contents.
  std::shared_ptr<CommentModel> copy() const { return std::make_shared<CommentModel>(*this); }

  static const platform::JsonModel<CommentModel>& jsonModel() {
    static const auto model = platform::JsonModel<CommentModel>("CommentModel")
                                  .required("name", &CommentModel::name)
                                  .required("type", &CommentModel::type)
                                  .required("multiple", &CommentModel::multiple)
                                  .required("required", &CommentModel::required);
    return model;
  }
};
