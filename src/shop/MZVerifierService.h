#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "account/TeamModel.h"
#include "service/MZAPIEntryService.h"
#include "shop/MZCompanyInfoModel.h"

// What one certification submission carries; the service turns it into the request.
struct MZVerifierUpdateModel {
  std::int32_t updateType = 0;  // 1: full submission (update method), else plain (post method)
  std::optional<std::int32_t> type;  // 2 company, 3 personal reviewed by hand, 4 quick by payment
  std::optional<std::string> teamName;  // carried, never sent
  std::optional<std::int64_t> teamId;
  std::optional<std::string> companyName;
  std::optional<std::int64_t> companyId;
  std::shared_ptr<TeamModel> teamModel;
  std::shared_ptr<CompanyModel> companyModel;
  std::optional<std::string> com_businessUrl;
  std::optional<std::string> com_personal_frontUrl;
  std::optional<std::string> com_personal_backUrl;
  std::optional<std::string> personalUrl;
  std::optional<std::string> verifyerName;
  std::optional<std::string> verifyerId;
  std::optional<std::int32_t> idType;
  std::optional<std::string> personalHoldUrl;
  std::optional<std::string> personalFrontUrl;
};

// The submission of a shop certification on the signed entry; nothing is cached.
class MZVerifierService : public MZAPIEntryService {
 public:
  static constexpr PLServiceEndpoint kPost{"mzvpartner.account.team.certification/1.0.0/post"};
  static constexpr PLServiceEndpoint kUpdate{"mzvpartner.account.team.certification/1.0.0/update"};
  static constexpr PLServiceEndpoint kSkip{"mzvpartner.account.team.certification/1.0.0/skip"};
  static constexpr PLServiceEndpoint kRedirect{"mzvpartner.account.team.certification/1.0.0/redirect"};
  static constexpr PLServiceEndpoint kCompany{"mzvpartner.account.company/1.0.0/get"};

  static MZVerifierService& klass();

  // The certification screen's submission: the base set, then the keys of type 2, 3 or 4. The
  // answer is the reply's "response" object. A record that lacks a value its set needs answers
  // the argument error at once and sends nothing (returns no task).
  static std::shared_ptr<platform::HttpTask> updateVerifyWithParamModel(const std::shared_ptr<MZVerifierUpdateModel>& model,
                                                                       PLResultCompletion<nlohmann::json> block);
  // The manual identity submission: the base set, then its five keys whatever the type.
  static std::shared_ptr<platform::HttpTask> updateHumanVerifyWithParamModel(
      const std::shared_ptr<MZVerifierUpdateModel>& model, PLResultCompletion<nlohmann::json> block);
  // "success" of the reply.
  static std::shared_ptr<platform::HttpTask> skipVerifyWithTeamId(std::optional<std::int64_t> teamId,
                                                                 PLResultCompletion<bool> block);
  // "pay_success" of the reply; 0 when "response" is no object.
  static std::shared_ptr<platform::HttpTask> payToVerifyWithTeamId(std::optional<std::int64_t> teamId,
                                                                  PLResultCompletion<std::int64_t> block);
  // The signed-in account's company; without its company or admin id, the argument error.
  static std::shared_ptr<platform::HttpTask> fetchCompanyWithBlock(PLResultCompletion<MZCompanyInfoModel> block);

  // The parameters of a submission before signing, with the method they go to; the argument
  // error when a needed value is missing. `manual` picks the manual submission's keys.
  struct Submission {
    PLServiceEndpoint endpoint;
    nlohmann::json parameters;
  };
  static platform::Result<Submission> submission(const MZVerifierUpdateModel& model, bool manual);

  static platform::Result<nlohmann::json> responseObject(const nlohmann::json& reply);
  static platform::Result<bool> skipResult(const nlohmann::json& reply);
  static platform::Result<std::int64_t> payResult(const nlohmann::json& reply);
  static platform::Result<MZCompanyInfoModel> companyFromReply(const nlohmann::json& reply);
  // The WeChat payment request of a quick submission's answer: "appid", "partnerid", "prepayid",
  // "noncestr", "timestamp" (a 32-bit whole number, also as digits), "package" and "sign". A value
  // that is missing or of another kind is an error: a request without it cannot be paid.
  static platform::Result<nlohmann::json> payRequestFrom(const nlohmann::json& response);
};
