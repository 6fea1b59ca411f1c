#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/JsonMapper.h"

// One system notice of the shop. Every key is required: a notice that lacks one makes the whole
// reply fail to map. Notices are the same notice when their ids are.
class MZNoticeModel {
 public:
  std::int32_t n_id = 0;
  std::int32_t mzv_id = 0;
  std::int32_t is_read = 0;
  std::int32_t is_delete = 0;
  std::int32_t created_time = 0;  // seconds since 1970
  std::string title;
  std::string notice_type;
  std::string content;
  std::string type;  // the form of `content`: "text" is shown, "json" is not
  std::string url;   // opened when the notice is tapped; empty for none

  bool operator==(const MZNoticeModel& other) const { return n_id == other.n_id; }

  static const platform::JsonModel<MZNoticeModel>& jsonModel() {
    using M = MZNoticeModel;
    static const auto model = platform::JsonModel<M>("MZNoticeModel")
                                  .required("n_id", &M::n_id)
                                  .required("mzv_id", &M::mzv_id)
                                  .required("is_read", &M::is_read)
                                  .required("is_delete", &M::is_delete)
                                  .required("created_time", &M::created_time)
                                  .required("title", &M::title)
                                  .required("notice_type", &M::notice_type)
                                  .required("content", &M::content)
                                  .required("type", &M::type)
                                  .required("url", &M::url);
    return model;
  }
};

// A whole notice-list reply of the chat back end.
class MZNoticeResponse {
 public:
  std::int32_t code = 0;
  std::string msg;
  std::vector<MZNoticeModel> data;

  // Whether a notice of the list is unread; nothing for an empty list, which leaves a red dot as it is.
  std::optional<bool> hasUnread() const {
    if (data.empty()) return std::nullopt;
    for (const auto& notice : data) {
      if (notice.is_read == 0) return true;
    }
    return false;
  }

  static const platform::JsonModel<MZNoticeResponse>& jsonModel() {
    using M = MZNoticeResponse;
    static const auto model = platform::JsonModel<M>("MZNoticeResponse")
                                  .optional("code", &M::code)
                                  .optional("msg", &M::msg)
                                  .required("data", &M::data);
    return model;
  }
};
