// Which addresses of servers and sites the organiser's check takes.

#include "rehearsal/package/address_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace rehearsal {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(AddressCheck, namesPortsAndPathsAreFine) {
  for (const std::string value :
       {"https://race.test", "http://race.test:8080", "https://race.test/week/a",
        "https://10.0.0.1",
        "https://xn--fiq228c.test", "https://race.test:65535/"}) {
    EXPECT_EQ(checkAddress("server", value).state, Finding::State::ok) << value;
  }
}

/// The advice for an address, with "server is ..." in front.
std::string adviceFor(const std::string& value) {
  const Finding finding = checkAddress("server", value);
  EXPECT_EQ(finding.state, Finding::State::failed) << value;
  EXPECT_EQ(finding.what, "server is \"" + value + "\"");
  return finding.todo;
}

TEST(AddressCheck, whatNoLauncherTakesIsTold) {
  EXPECT_THAT(adviceFor("https://runner:secret@race.test"), StartsWith("remove the user name"));
  EXPECT_THAT(adviceFor("https://runner@race.test"), StartsWith("remove the user name"));
  EXPECT_THAT(adviceFor("https://[::1]:8080"), HasSubstr("IPv6"));
  EXPECT_THAT(adviceFor("https://周赛.test"), HasSubstr("punycode"));
  EXPECT_THAT(adviceFor("https://race.test/?week=1"), HasSubstr("without ?"));
  EXPECT_THAT(adviceFor("https://race.test#top"), HasSubstr("without ?"));
  EXPECT_THAT(adviceFor("https://race.test\\week"), HasSubstr("backslash"));
  for (const std::string port : {":", ":x", ":0", ":65536", ":123456"}) {
    EXPECT_THAT(adviceFor("https://race.test" + port), HasSubstr("port number")) << port;
  }
  EXPECT_EQ(adviceFor("https://:8080"), "write a name before the port");
  EXPECT_EQ(adviceFor("https://" + std::string(256, 'a')), "shorten the name");
}

}  // namespace
}  // namespace rehearsal
