// The passphrase rule of encrypted exports.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace commands {

// "pass_too_short" for fewer than 8 characters (code points), "pass_too_weak" when fewer than
// 2 of the classes lower-case, upper-case, numeric, other (neither alphabetic nor numeric)
// occur; nothing for a passphrase that passes. A letter without case counts in no class.
std::optional<std::string> check_passphrase_strength(std::string_view passphrase);

// "the passphrase contains a NUL byte" when it does: the archive reader takes a passphrase up
// to its first NUL, so an archive written with it could never be opened again. Else nothing.
std::optional<std::string> refuse_passphrase_nul(std::string_view passphrase);

}  // namespace commands
