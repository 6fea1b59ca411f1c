#pragma once

#include <optional>
#include <string>

#include "platform/foundation/JsonMapper.h"

// The parameters of one history fetch, under their request names.
struct MZHistoryMessageHelper {
  std::string uid;
  std::string fans_type;
  std::string fields;
  std::string limit;
  std::string m_id;
  bool is_new = false;
  bool is_read = false;
  std::string is_autoreply;
  // "1" on the first fetch of a chat screen; left out of the request otherwise.
  std::optional<std::string> mark_all;

  MZHistoryMessageHelper() = default;
  MZHistoryMessageHelper(std::string uid, std::string fans_type, std::string fields, std::string limit, std::string m_id,
                         bool is_new, bool is_read, std::string is_autoreply, std::optional<std::string> mark_all)
      : uid(std::move(uid)),
        fans_type(std::move(fans_type)),
        fields(std::move(fields)),
        limit(std::move(limit)),
        m_id(std::move(m_id)),
        is_new(is_new),
        is_read(is_read),
        is_autoreply(std::move(is_autoreply)),
        mark_all(std::move(mark_all)) {}

  static const platform::JsonModel<MZHistoryMessageHelper>& jsonModel() {
    using M = MZHistoryMessageHelper;
    static const auto model = platform::JsonModel<M>("MZHistoryMessageHelper")
                                  .required("uid", &M::uid)
                                  .required("fans_type", &M::fans_type)
                                  .required("fields", &M::fields)
                                  .required("limit", &M::limit)
                                  .required("m_id", &M::m_id)
                                  .required("is_new", &M::is_new)
                                  .required("is_read", &M::is_read)
                                  .required("is_autoreply", &M::is_autoreply)
                                  .optional("mark_all", &M::mark_all);
    return model;
  }
};
