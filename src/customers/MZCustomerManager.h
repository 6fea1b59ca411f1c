#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "customers/MZCustomerTagsService.h"

// What the tag editor's manager reports to its screen.
class MZCustomerManagerDelegate {
 public:
  virtual ~MZCustomerManagerDelegate() = default;
  virtual void beginFetch() {}
  virtual void endFetchWithResult(bool ok) { (void)ok; }
  virtual void beginUpdate() {}
  virtual void endUpdateWithResult(bool ok) { (void)ok; }
};

// The editing state of one customer's tags and its two-step save: new names are created first,
// then the customer's tags are set. Tags of the shop are equal by id; a typed name that matches an
// unselected tag exactly picks that tag, any other name is a new tag. Main loop only.
class MZCustomerManager : public std::enable_shared_from_this<MZCustomerManager> {
 public:
  using Tag = MZCustomerTagNewModel;
  // The longest name the input takes, in UTF-16 units.
  static constexpr std::size_t kNameUnits = 30;

  // Starts loading the shop's tags and the customer's at once.
  static std::shared_ptr<MZCustomerManager> initWithFansId(std::int64_t fansId, std::int64_t buyerId,
                                                           std::weak_ptr<MZCustomerManagerDelegate> delegate);

  // False when the name is refused: empty, holding ",", or already shown (a chosen tag's name or a
  // name typed before), so it is neither shown twice nor created twice.
  bool addTagWithTagName(const std::string& name);
  void addTagWithTagModel(const Tag& tag);
  void removeTagWithTagName(const std::string& name);
  void removeTagWithTagModel(const Tag& tag);
  void removeLastTag();
  bool isTagSelected(const Tag& tag) const;
  void filterTagInUnSelectedTagsArrayWithSearchContent(const std::string& text);
  void save();

  bool isChanged() const { return changed_; }
  const std::vector<Tag>& allTagsArray() const { return all_; }
  const std::vector<Tag>& selectedTagsArray() const { return selected_; }
  const std::vector<Tag>& unSelectedTagsArray() const { return unselected_; }
  const std::vector<std::string>& addTagsArray() const { return added_; }
  const std::vector<Tag>& removeTagsArray() const { return removed_; }
  const std::vector<std::string>& selectedTagsArrayInUI() const { return shown_; }
  const std::vector<Tag>& filterTagsArray() const { return filtered_; }
  // The names the profile is handed on leaving: those of the last successful save, else those the
  // editor opened with, so the profile never shows tags that were not saved.
  std::vector<std::string> namesForCaller() const { return saved_ ? *saved_ : opened_; }

  // Whether `name` contains `text`, ignoring letter case and accents.
  static bool containsIgnoringCaseAndAccents(const std::string& name, const std::string& text);
  // The input cut to at most `units` UTF-16 units on character boundaries (never inside an emoji).
  static std::string cutOnCharacters(const std::string& text, std::size_t units = kNameUnits);

  std::weak_ptr<MZCustomerManagerDelegate> serviceDelegate;
  std::int64_t fansId = 0;
  std::int64_t buyerId = 0;

 private:
  void load();
  void setTags(const std::string& createdIds);
  // By value: callers pass elements of the lists these change.
  void addTag(Tag tag);
  void removeTag(Tag tag);
  void addName(const std::string& name);
  void removeName(const std::string& name);
  static void showFailure(const platform::Error& error);

  bool changed_ = false;
  std::vector<Tag> all_, selected_, unselected_, removed_, filtered_;
  std::vector<std::string> added_, shown_, opened_;
  std::optional<std::vector<std::string>> saved_;
  // Ids the create step answered that could not be matched to names: sent with every later set.
  std::string createdIds_;
};
