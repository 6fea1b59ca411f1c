#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/TextRun.h"

// A stretch of text in UTF-16 units; (0, 0) is none.
struct CTRange {
  std::size_t location = 0;
  std::size_t length = 0;
  bool empty() const { return length == 0; }
  std::size_t end() const { return location + length; }
  bool contains(long index) const {
    return index >= 0 && static_cast<std::size_t>(index) >= location && static_cast<std::size_t>(index) < end();
  }
  friend bool operator==(const CTRange&, const CTRange&) = default;
};

// What a chat text shows: its emoticon codes as pictures, its first HTML anchor as a link with its
// inner text, every other anchor as its inner text, and its web addresses as links. A pure
// function of the text and its looks, so it is tested and fuzzed apart from the view.
struct CTDisplayedText {
  static constexpr char16_t kPlaceholder = u'\u205F';
  static constexpr double kPictureWidth = 18;

  struct Looks {
    platform::Font font = platform::Font::system(16);
    platform::Color nomalColor = platform::Color::black();
    platform::Color urlColor = platform::Color::rgb(0, 0, 1);
  };

  // Per UTF-16 unit of the displayed text.
  struct Unit {
    bool link = false;  // link colour and underline
    int picture = 0;    // the emoticon's number on a placeholder; 0 for text
    friend bool operator==(const Unit&, const Unit&) = default;
  };

  // The matches of the three patterns in the original text, each in text order.
  std::vector<CTRange> rangeArr, urlMatchArr, htmlMatchArr;
  // The displayed text and its units' looks.
  std::u16string text;
  std::vector<Unit> units;
  // The links, as positions in the displayed text.
  std::vector<CTRange> urlRangeArr;
  CTRange htmlRange;
  std::string htmlUrl;
  Looks looks;

  static CTDisplayedText build(const std::string& original, const Looks& looks);

  // The displayed text as runs for the layout: a placeholder run of 18 x (1 above, 0 below) with
  // "imageName" for each picture; the link `touched` (when not empty) in `touchColor`.
  platform::AttributedText attributed(CTRange touched = {}, platform::Color touchColor = platform::Color::redColor()) const;
  // The UTF-8 text of a range of the displayed text (clamped to it).
  std::string utf8(CTRange range) const;
};
