// Which addresses of servers and sites a launcher can use, and what is wrong with the others.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/settings_faults.h"

namespace launcher {
namespace {

using Fault = AddressFault;

TEST(AddressFault, namesPortsAndPathsAreFine) {
  for (const char* address :
       {"https://race.test", "http://race.test:8080", "https://race.test:9090",
        "https://race.test/week/a/", "https://10.0.0.1", "https://xn--fiq228c.test",
        "https://race.test:1", "https://race.test:65535/", "https://race.test/a:b@c[d]",
        "https://race.example.org", "http://a", "http://race.test/!~"}) {
    EXPECT_EQ(addressFault(address), Fault::none) << address;
  }
}

TEST(AddressFault, eachFaultIsNamed) {
  const std::string longest(255, 'a');
  const std::pair<std::string, Fault> table[] = {
      {"", Fault::empty},
      {"race.test", Fault::noScheme},
      {"HTTPS://race.test", Fault::noScheme},
      {"ftp://race.test", Fault::noScheme},
      {"https://", Fault::noScheme},
      {"http:/race.test", Fault::noScheme},
      {"http:///week", Fault::noScheme},
      {"https:///week", Fault::noScheme},
      {"https://?a", Fault::noScheme},
      {"https://#a", Fault::noScheme},
      {"https://周赛.test", Fault::oddCharacters},
      {"https://race.test/my week", Fault::oddCharacters},
      {"https://race.test/\t", Fault::oddCharacters},
      {"https://race.test/\x7F", Fault::oddCharacters},
      {"http://ra ce.test", Fault::oddCharacters},
      {"https://runner:secret@race.test", Fault::userName},
      {"https://runner@race.test:x", Fault::userName},
      {"https://[::1]:8080", Fault::ipv6},
      {"https://race.test:", Fault::badPort},
      {"https://race.test:x", Fault::badPort},
      {"https://race.test:-1", Fault::badPort},
      {"https://race.test:0", Fault::badPort},
      {"https://race.test:65536", Fault::badPort},
      {"https://race.test:000080", Fault::badPort},
      {"https://race.test:80-1", Fault::badPort},
      {"https://race.test:80:1", Fault::badPort},
      {"https://:8080", Fault::noName},
      {"https://" + longest, Fault::none},
      {"https://" + longest + "a", Fault::longName},
      {"https://" + longest + "a:8080/a", Fault::longName},
      {"https://race.test/?week=1", Fault::hasQuery},
      {"https://race.test?week=1", Fault::hasQuery},
      {"https://race.test#top", Fault::hasQuery},
      {"https://race.test\\week", Fault::hasQuery},
      {"https://race.test:8080\\week", Fault::hasQuery},
      {"https://race.example?a", Fault::hasQuery},
      {"https://race.example#a", Fault::hasQuery},
      {"https://.example", Fault::sample},
      {"http://kov-race.example/a", Fault::sample},
      {"https://kov-race.example", Fault::sample},
      {"https://kov-race.example:8443/week", Fault::sample},
  };
  for (const auto& [address, fault] : table) {
    EXPECT_EQ(addressFault(address), fault) << address;
  }
}

}  // namespace
}  // namespace launcher
