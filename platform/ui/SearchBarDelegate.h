/*
 * Lets a screen steer and follow a search bar: the two questions default to true, so editing and
 * typing go ahead unless overridden, and the reports default to doing nothing.
 */
#pragma once

#include <string>

#include "platform/ui/TextInput.h"

namespace platform {

// Declared only, because SearchBar.h includes this header.
class SearchBar;

class SearchBarDelegate {
 public:
  virtual ~SearchBarDelegate() = default;
  virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
  virtual void searchBarTextDidBeginEditing(SearchBar&) {}
  virtual void searchBarTextDidEndEditing(SearchBar&) {}
  virtual bool searchBarShouldChangeText(SearchBar&, TextRange, const std::string&) { return true; }
  virtual void searchBarTextDidChange(SearchBar&, const std::string& text) { (void)text; }
  virtual void searchBarSearchButtonClicked(SearchBar&) {}
  virtual void searchBarCancelButtonClicked(SearchBar&) {}
};

}  // namespace platform
