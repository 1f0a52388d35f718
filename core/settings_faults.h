#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace launcher {

/// What is wrong with a launcher.ini, or will be read otherwise than a person reads it.
struct SettingsFault {
  enum class Kind {
    utf16,             ///< of a UTF-16 file the launcher reads nothing
    stopByte,          ///< a NUL or the old end-of-text byte; `detail`: its position
    byteOrderMark,     ///< it hides the key of the first line
    longLine,          ///< more than 1023 bytes: read as several lines
    noSetting,         ///< neither key=value nor a comment
    missingKey,        ///< a required key without a value
    unknownKey,        ///< `detail`: the key that was meant, if any
    siteOverlooked,    ///< a "site" line that does not begin the way it must
    doubledKey,        ///< `line` is the later one, `earlierLine` the first; the last counts
    trailingComment,   ///< behind a value, of which it becomes a part
    quotedPath,        ///< quotes would be part of the path
    foreignPath,       ///< characters outside of ASCII in a path
    unknownPlaceholder,  ///< `detail`: "%APPDATA%"
    placeholderInSteam,  ///< steam= is never expanded
    dryRun,            ///< dryrun=1: no game is started
    oddDryRun,         ///< neither 0 nor 1
    oddTimer,          ///< neither 0 nor 1
    oddDifficulty,     ///< none of the three words
    oddAppId,          ///< not a number
  };
  Kind kind;
  std::size_t line = 0;         ///< from 1, as an editor counts; 0: the whole file
  std::string key = {};
  std::string value = {};
  std::string detail = {};
  std::size_t earlierLine = 0;
};

/// Every fault, in the order of the kinds and then of the lines.
[[nodiscard]] std::vector<SettingsFault> settingsFaults(std::string_view bytes);

/// Why the value of `server` or `site` is no address that every player's launcher can use.
enum class AddressFault {
  none,
  empty,
  noScheme,       ///< neither http:// nor https://, or nothing after it
  oddCharacters,  ///< a blank, or a character outside of ASCII
  userName,       ///< https://user:secret@race.org
  ipv6,           ///< https://[::1]
  badPort,        ///< something other than 1 to 65535 after the colon
  noName,         ///< https://:8080
  longName,       ///< more than 255 characters
  hasQuery,       ///< ?, # or a backslash
  sample,         ///< the sample's address
};

/// Judges an address, the first fault in that order:
///
///     https://race.example.org:8443/week   none
///     https://xn--fiq228c.example.org      none; with 名字 in it oddCharacters
[[nodiscard]] AddressFault addressFault(std::string_view address);

/// One line of a launcher.ini as an editor counts them.
struct SettingsLine {
  std::size_t number = 0;
  std::string_view raw;  ///< without its line end; points into the text
  std::string key;       ///< empty: no setting
  std::string value;
};

/// The file's lines.
[[nodiscard]] std::vector<SettingsLine> settingsLines(std::string_view bytes);

}  // namespace launcher
