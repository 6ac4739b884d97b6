#include <gtest/gtest.h>

#include <memory>

#include "service/oka/profileservice.h"
#include "service/qolm/trackingflagservice.h"

namespace velmora::service {
namespace {

TEST(IdentityServicesTest, AsksWithTheTokenInOneHeader) {
  const auto profile = oka::ProfileRequest("https://id.test", "token").getRequest();
  EXPECT_EQ(profile.url, "https://id.test/oka/profile");
  EXPECT_EQ(profile.headers, (http::Headers{{"Authorization", "Bearer token"}}));

  const auto flag = qolm::TrackingFlagRequest("https://flag.test/v1/", "token").getRequest();
  EXPECT_EQ(flag.url, "https://flag.test/v1/fetch_user_tracking_flag");
  EXPECT_EQ(flag.headers, (http::Headers{{"Access-Token", "token"}}));

  for (const auto& request : {profile, flag}) {
    EXPECT_EQ(request.verb, http::Verb::Get);
    EXPECT_EQ(request.body, "");
  }
}

TEST(IdentityServicesTest, ReadsAProfileAndPassesOverWhatDoesNotBelong) {
  const std::string body = R"({
    "account_type": "type1", "preferred_languages": ["en", 5, {"x": "y"}, ["z"], "de"],
    "serviceAccounts": [{"ident": "i", "serviceCode": "c", "serviceLevel": "l", "serviceStatus": "s"},
                        "stray", {"ident": "j", "serviceCode": 7, "name": "inner"}],
    "userId": "u@d", "name": "n", "mrktPerm": "p", "mrktPermEmail": "q", "email": "e",
    "Email": "other case", "nested": {"name": "other"}, "userId": null})";
  oka::Profile profile;
  ASSERT_FALSE(JsonParser::parse(body, std::make_shared<oka::ProfileParser>(&profile)));
  EXPECT_EQ(profile, (oka::Profile{"type1",
                                   {"en", "de"},
                                   {{"i", "c", "l", "s"}, {"j", "", "", ""}},
                                   "u@d",
                                   "n",
                                   "p",
                                   "q",
                                   "e"}));
}

TEST(IdentityServicesTest, KnowsAnOptOutInAnyCase) {
  const std::pair<std::string, bool> cases[] = {
      {R"("Opt-out")", true}, {R"("OPT-OUT")", true}, {R"("Opt-out ")", false},
      {R"("Optout")", false}, {R"("Opt-in")", false}, {R"(["Opt-out"])", false}};
  for (const auto& [value, isOptOut] : cases) {
    qolm::TrackingFlag flag;
    ASSERT_FALSE(JsonParser::parse(R"({"tracking_flag":)" + value + "}",
                                   std::make_shared<qolm::TrackingFlagParser>(&flag)));
    EXPECT_EQ(flag.isOptOut(), isOptOut) << value;
  }
}

}  // namespace
}  // namespace velmora::service
