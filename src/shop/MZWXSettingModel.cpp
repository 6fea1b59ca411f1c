/*
 * Maps the WeChat flags out of a service reply: fromReply picks out the response part, and the
 * field table from jsonModel drives the conversion.
 */
#include "shop/MZWXSettingModel.h"

#include "service/PLServiceReply.h"

const platform::JsonModel<MZWXSettingModel>& MZWXSettingModel::jsonModel() {
  // Built on the first call and shared afterwards, so the returned reference stays valid while the
  // program runs.
  static const auto model =
      platform::JsonModel<MZWXSettingModel>("MZWXSettingModel")
          .required("is_bind_weixin", &MZWXSettingModel::is_bind_weixin)
          .required("is_weixin_service", &MZWXSettingModel::is_weixin_service)
          .required("is_weixin_unauthorized_service", &MZWXSettingModel::is_weixin_unauthorized_service)
          .required("is_weixin_publisher", &MZWXSettingModel::is_weixin_publisher)
          .required("is_weixin_unauthorized_publisher", &MZWXSettingModel::is_weixin_unauthorized_publisher);
  return model;
}

platform::Result<std::optional<MZWXSettingModel>> MZWXSettingModel::fromReply(const nlohmann::json& reply) {
  const auto response = PLServiceReply::at(reply, {"response"});
  if (!response.is_object()) return std::optional<MZWXSettingModel>();
  auto model = platform::fromJson<MZWXSettingModel>(response);
  // An object that lacks one of the flags ends here as an error, unlike a reply without the
  // object.
  if (!model) return platform::Error(model.error()).addContext("wechat settings");
  return std::optional(std::move(*model));
}

