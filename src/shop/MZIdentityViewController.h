#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/JsonMapper.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class PLSTableViewModel;

// One kind of identity document: its name, the hint for its number and the number sent as
// `id_type`.
struct MZIdentityModel {
  std::string name;
  std::string detail;
  std::int32_t nid = 0;

  static const platform::JsonModel<MZIdentityModel>& jsonModel() {
    static const auto model = platform::JsonModel<MZIdentityModel>("MZIdentityModel")
                                  .required("name", &MZIdentityModel::name)
                                  .required("detail", &MZIdentityModel::detail)
                                  .required("nid", &MZIdentityModel::nid);
    return model;
  }

  static constexpr const char* kResourceName = "identityList";
  // The kinds under "identity", in order; an entry that does not map is left out (logged). Text
  // that is no object, or without an "identity" list, gives no kinds.
  static std::vector<MZIdentityModel> listFromText(std::string_view text);
  // The bundled list, read afresh on every call; a missing resource gives no kinds.
  static std::vector<MZIdentityModel> bundledList();
};

// The chooser of the document kind ("Company"/"identityList"): a check mark at the current kind;
// a pick hands the kind to the caller and goes back.
class MZIdentityViewController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "Company";
  static constexpr const char* kIdentifier = "identityList";
  static constexpr long kMarkTag = 1;
  static constexpr long kNameTag = 2;
  static constexpr double kRowHeight = 44;
  static void registerScreens();

  std::int32_t selectedIdentity = 1;
  std::function<void(const MZIdentityModel&)> finishBlock;
  std::vector<MZIdentityModel> identityList;
  std::shared_ptr<platform::TableView> tableView;

  void viewDidLoad() override;
  // Makes the rows of these kinds (the bundled list when the view loads).
  void showKinds(std::vector<MZIdentityModel> kinds);
  void pick(std::size_t row);

 private:
  std::shared_ptr<PLSTableViewModel> model_;
};
