/*
 * Covers making an access token, comparing a presented one, and reading it from a request target
 * such as /ws?token=ab12.
 */
#include "access_token.h"

#include <gtest/gtest.h>

namespace axitool::panel {
namespace {

TEST(AccessTokenTest, IsRandomHexOf128Bits) {
  const std::string a = MakeAccessToken(), b = MakeAccessToken();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
}

TEST(AccessTokenTest, ComparesWholeTokensOnly) {
  const std::string token = "0123456789abcdef0123456789abcdef";
  EXPECT_TRUE(TokensEqual(token, token));
  // The near misses are nothing, one digit short, one digit over, and a change in only the first
  // or last digit.
  for (const char* given :
       {"", "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdef0",
        "1123456789abcdef0123456789abcdef", "0123456789abcdef0123456789abcdee"}) {
    EXPECT_FALSE(TokensEqual(given, token)) << given;
  }
}

TEST(AccessTokenTest, FindsTheQueryValue) {
  EXPECT_EQ(QueryValue("/ws?token=ab12", "token"), "ab12");
  EXPECT_EQ(QueryValue("/?x=1&token=ab&y=2", "token"), "ab");
  // The name must match whole and come after the question mark.
  EXPECT_EQ(QueryValue("/?xtoken=ab", "token"), "");
  EXPECT_EQ(QueryValue("/token=ab", "token"), "");
  EXPECT_EQ(QueryValue("/?token", "token"), "");
}

}  // namespace
}  // namespace axitool::panel
