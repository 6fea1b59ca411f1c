/*
 * Checks that models are compared through a text built from their declared fields. Each small
 * struct here describes its fields in a JsonModel, getModelPropertyValueString joins the values in
 * the order of declaration, and compareObject is expected to agree when two such texts agree. The
 * structs are shaped to bring out the edges: optional and list fields, inheritance, equal texts
 * from different types, and a model with no fields.
 */
#include <gtest/gtest.h>

#include "service/MZModelCompare.h"

using platform::JsonModel;

namespace {

struct TagForm {
  std::string name;
  std::optional<std::string> remark;
  std::int32_t discount = 0;
  bool active = false;
  std::vector<std::string> members;

  // The description is a function-local static, built on the first call and shared by later ones,
  // so the returned reference stays valid.
  static const JsonModel<TagForm>& jsonModel() {
    static const auto model = JsonModel<TagForm>("TagForm")
                                  .optional("name", &TagForm::name)
                                  .optional("remark", &TagForm::remark)
                                  .optional("discount", &TagForm::discount)
                                  .optional("active", &TagForm::active)
                                  .optional("members", &TagForm::members);
    return model;
  }
};

// Its description inherits the one of TagForm, yet the value text covers color alone, so name and
// the other base fields do not affect a comparison.
struct TaggedForm : TagForm {
  std::string color;
  static const JsonModel<TaggedForm>& jsonModel() {
    static const auto model =
        JsonModel<TaggedForm>("TaggedForm").inherits<TagForm>().optional("color", &TaggedForm::color);
    return model;
  }
};

struct NumberHolder {
  std::int64_t value = 0;
  static const JsonModel<NumberHolder>& jsonModel() {
    static const auto model = JsonModel<NumberHolder>("NumberHolder").optional("value", &NumberHolder::value);
    return model;
  }
};

struct TextHolder {
  std::string value;
  static const JsonModel<TextHolder>& jsonModel() {
    static const auto model = JsonModel<TextHolder>("TextHolder").optional("value", &TextHolder::value);
    return model;
  }
};

// With no fields its text is empty, the same as that of a null pointer.
struct Empty {
  static const JsonModel<Empty>& jsonModel() {
    static const JsonModel<Empty> model("Empty");
    return model;
  }
};

// The remark is set but empty, which differs from no remark: the first adds nothing before its
// comma, the second writes (null).
TagForm filled() {
  TagForm f;
  f.name = "老客户";
  f.remark = "";
  f.discount = 95;
  f.active = true;
  f.members = {"1", "2"};
  return f;
}

TEST(MZModelCompare, EqualValuesAreEqualAndEveryDeclaredFieldCounts) {
  EXPECT_TRUE(MZModelCompare::compareObject(filled(), filled()));
  struct Change {
    const char* what;
    void (*apply)(TagForm&);
  };
  std::vector<Change> changes = {
      {"name", [](TagForm& f) { f.name = "新客户"; }},
      {"remark nothing", [](TagForm& f) { f.remark.reset(); }},  // nothing differs from the empty text
      {"remark text", [](TagForm& f) { f.remark = "x"; }},
      {"discount", [](TagForm& f) { f.discount = 90; }},
      {"active", [](TagForm& f) { f.active = false; }},
      {"members", [](TagForm& f) { f.members.push_back("3"); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    // A fresh copy each round keeps the earlier changes out, so a single field accounts for the
    // difference.
    auto changed = filled();
    c.apply(changed);
    EXPECT_FALSE(MZModelCompare::compareObject(filled(), changed));
  }
}

TEST(MZModelCompare, ValueTextsFollowDeclarationOrderAndOwnFieldsOnly) {
  EXPECT_EQ(MZModelCompare::getModelPropertyValueString(filled()), "老客户,,95,1,(1,2),");
  TagForm empty;
  EXPECT_EQ(MZModelCompare::getModelPropertyValueString(empty), ",(null),0,0,(),");

  // Both names start empty and only b gets one, so equality here shows that the base field is left
  // out.
  TaggedForm a, b;
  a.color = b.color = "red";
  b.name = "inherited fields take no part";
  EXPECT_TRUE(MZModelCompare::compareObject(a, b));
  b.color = "blue";
  EXPECT_FALSE(MZModelCompare::compareObject(a, b));
}

TEST(MZModelCompare, MissingModelsAndModelsOfOtherTypesCompareByText) {
  NumberHolder one{1};
  TextHolder text{"1"};
  // The number 1 and the text "1" are written alike, so the models are equal despite their types;
  // "01" keeps its zero and differs.
  EXPECT_TRUE(MZModelCompare::compareObject(one, text));
  EXPECT_FALSE(MZModelCompare::compareObject(one, TextHolder{"01"}));

  const TagForm* none = nullptr;
  EXPECT_EQ(MZModelCompare::getModelPropertyValueString(none), "");
  EXPECT_TRUE(MZModelCompare::compareObject(nullptr, Empty{}));
  EXPECT_TRUE(MZModelCompare::compareObject(none, std::shared_ptr<Empty>()));
  // A default TagForm still writes ",(null),0,0,(),", so it does not equal a missing model, whose
  // text is empty.
  EXPECT_FALSE(MZModelCompare::compareObject(none, TagForm{}));
  auto shared = std::make_shared<TagForm>(filled());
  EXPECT_TRUE(MZModelCompare::compareObject(shared, filled()));
}

}  // namespace
