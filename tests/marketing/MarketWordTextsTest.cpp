/*
 * Runs tables of input through the static functions of MZMarketWordTexts and compares each result
 * with a literal text or flag. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "marketing/MZMarketWordTexts.h"

namespace {

TEST(MarketWordTexts, TrimsUnicodeSpacesAndTabsButNotLineBreaks) {
  // U+2010 and U+2003 share their first two UTF-8 bytes, E2 80, and differ only in the third. The
  // hyphen row and the cut row therefore show that a match on those two bytes alone does not count
  // as a space.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  谢谢 ", "谢谢"},
      {"\t谢谢\t", "谢谢"},
      {"\u3000谢谢\u3000", "谢谢"},                    // ideographic space
      {"\u00a0\u2003谢\u2009谢\u202f", "谢\u2009谢"},  // inner spaces stay
      {"\n谢谢\n", "\n谢谢\n"},
      {"  ", ""},
      {"", ""},
      {"\u2010谢", "\u2010谢"},  // a hyphen is no space
      {"谢\xe2\x80", "谢\xe2\x80"},  // a cut sequence is left as it is
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(MZMarketWordTexts::trimmed(in), out) << in;
}

TEST(MarketWordTexts, SaveChecksInTheirOrder) {
  struct Case {
    const char* what;
    bool nicknameRequired;
    // Empty when the save may go on, otherwise the exact message expected.
    std::string nickname, text, failure;
  };
  // Well above the 200 characters the placeholder names, so its row shows that saveFailure does
  // not enforce that limit.
  const std::string longText(500, 'a');
  const std::vector<Case> cases = {
      {"a plain word", false, "", "谢谢", ""},
      {"spaces only", false, "", " \u3000\t", "请输入内容"},
      {"the placeholder", false, "", "点击输入，最多支持200个字", "请输入内容"},
      {"the placeholder with spaces", false, "", " 点击输入，最多支持200个字 ", "请输入内容"},
      {"line breaks only are blank", false, "", "\n\r\n \n", "请输入内容"},
      {"line breaks around a word are kept", false, "", "\n谢谢\n", ""},
      {"the nickname is asked first", true, " \u3000", "", "请输入昵称"},
      {"a nickname and a word", true, "老王", "谢谢", ""},
      {"a nickname not asked for may be empty", false, "", "谢谢", ""},
      {"a long text is not measured", false, "", longText, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MZMarketWordTexts::saveFailure(c.nicknameRequired, c.nickname, c.text), c.failure) << c.what;
}

TEST(MarketWordTexts, TitlesAndNicknameByKindAndList) {
  struct Case {
    std::int32_t type;
    bool first;
    const char* title;
    bool nickname;
  };
  // Both arguments matter: type 2 shows the nickname in the second list but not in the first,
  // while type 3 shows it in neither.
  for (const auto& c : std::vector<Case>{{3, true, "送礼心意", false},
                                         {3, false, "收礼答谢", false},
                                         {2, true, "求助", false},
                                         {2, false, "代付留言", true},
                                         {1, true, "心愿人的话", false},
                                         {1, false, "付款留言", true}}) {
    EXPECT_EQ(MZMarketWordTexts::title(c.type, c.first), c.title);
    EXPECT_EQ(MZMarketWordTexts::showsNickname(c.type, c.first), c.nickname) << c.title;
  }
  EXPECT_EQ(MZMarketWordTexts::helpText(3),
            "商家根据产品、活动特点，配置10条随机显示的收礼人答谢话术，与送礼人形成互动。<help>点击了解更多</help>");
}

}  // namespace
