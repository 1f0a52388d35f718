#pragma once

#include <string>

#include "rehearsal/package/finding.h"

namespace rehearsal {

/// Whether a value of `server` or `site` is an address that every player's launcher can use:
///
///     https://race.example.org:8443/week   good
///     https://名字.example.org             only as https://xn--....example.org
///     https://user:secret@race.org, https://[::1], https://race.org/?a=b   none
Finding checkAddress(const std::string& key, const std::string& value);

}  // namespace rehearsal
