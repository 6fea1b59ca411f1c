/*
 * Checks how ModelConverter turns lists of models, flat or in sections, into JSON rows. A small
 * local model supplies the mapping from fields to JSON keys, and the rows are compared whole, so
 * an extra key fails a test just as a missing one does.
 */
#include <gtest/gtest.h>

#include "service/ModelConverter.h"

using nlohmann::json;
using platform::JsonModel;

namespace {

struct Company {
  std::string name;
  std::int32_t count = 0;
  std::vector<std::string> team;
  std::optional<std::string> logo;

  // The first key differs from its field name on purpose, which shows that rows use the JSON key.
  static const JsonModel<Company>& jsonModel() {
    static const auto model = JsonModel<Company>("Company")
                                  .required("company_name", &Company::name)
                                  .optional("count", &Company::count)
                                  .optional("team", &Company::team)
                                  .optional("logo", &Company::logo);
    return model;
  }
};

TEST(ModelConverter, DictionariesUnderJsonKeysWithChosenKeysDropped) {
  std::vector<Company> companies = {{"甲", 2, {"a", "b"}, "l.png"}, {"乙", 0, {}, std::nullopt}};
  // "absent" matches no key of the model and must be ignored without an error.
  auto rows = ModelConverter::toDicArrayWithoutKeys(companies, std::vector<std::string>{"team", "absent"});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (json{{"company_name", "甲"}, {"count", 2}, {"logo", "l.png"}}));
  // An unset logo leaves no key at all, whereas a count of 0 is still written.
  EXPECT_EQ(rows[1], (json{{"company_name", "乙"}, {"count", 0}}));
  EXPECT_EQ(companies[0].team.size(), 2u);  // the models keep what the rows drop

  auto all = ModelConverter::toDicArrayWithoutKeys(companies, std::nullopt);
  EXPECT_EQ(all[0]["team"], json::array({"a", "b"}));
  EXPECT_TRUE(ModelConverter::toDicArrayWithoutKeys(std::vector<Company>{}, std::nullopt).empty());

  // The null pointer yields no row, so two entries give one row.
  std::vector<std::shared_ptr<Company>> shared = {std::make_shared<Company>(companies[1]), nullptr};
  EXPECT_EQ(ModelConverter::toDicArrayWithoutKeys(shared, std::nullopt),
            (std::vector<json>{{{"company_name", "乙"}, {"count", 0}, {"team", json::array()}}}));
}

TEST(ModelConverter, SectionsKeepTheirShapeEmptyOnesIncluded) {
  // The empty second section must stay as an empty list, so that section indexes still line up
  // with the input.
  std::vector<std::vector<Company>> sections = {{{"甲", 1, {"x"}, std::nullopt}, {"乙", 2, {}, std::nullopt}}, {}};
  auto rows = ModelConverter::toDicArrayWithSection(sections, std::vector<std::string>{"team"});
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].size(), 2u);
  EXPECT_EQ(rows[0][1], (json{{"company_name", "乙"}, {"count", 2}}));
  EXPECT_TRUE(rows[1].empty());
}

}  // namespace
