/*
 * Checks that MZTrans turns line feeds into break tags and back without loss, repeated and
 * trailing ones included, and that upper-case, self-closed or cut-off tags pass through unchanged.
 */
#include <gtest/gtest.h>

#include "service/MZTrans.h"

namespace {

TEST(MZTrans, LineFeedsAndBreaksRoundTrip) {
  EXPECT_EQ(MZTrans::transformStringToHTML("a\nb\n"), "a<br>b<br>");
  EXPECT_EQ(MZTrans::transformHTMLToString("a<br>b<br>"), "a\nb\n");
  EXPECT_EQ(MZTrans::transformStringToHTML("\n\n"), "<br><br>");
  EXPECT_EQ(MZTrans::transformHTMLToString("<br><br>"), "\n\n");
  EXPECT_EQ(MZTrans::transformStringToHTML(""), "");
  EXPECT_EQ(MZTrans::transformHTMLToString(""), "");
  // Only the exact lower-case tag is a break.
  EXPECT_EQ(MZTrans::transformHTMLToString("<BR><br/><br"), "<BR><br/><br");
}

}  // namespace
