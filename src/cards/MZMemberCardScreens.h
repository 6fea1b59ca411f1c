#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ViewController.h"

// The shop's member cards list, opened from the customers tab's quick links; in least form its
// title.
class MZMemberCardsController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "MemberCard";
  static constexpr const char* kIdentifier = "membercards";
  static constexpr const char* kTitle = "会员卡";
  void viewDidLoad() override;
};

// A list of customers (those of a member card, or with `type` 1 those carrying a customer tag of
// id `memberId`); in least form its title and inputs.
class MZCustomerMemberController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "MemberCard";
  static constexpr const char* kIdentifier = "customerMember";
  std::int32_t memberId = 0;
  std::int32_t type = 0;
  void setTheTitle(const std::string& title) { theTitle_ = title; }
  void viewDidLoad() override;

 private:
  std::string theTitle_;
};

namespace MZMemberCardScreens {
void registerScreens();
}
