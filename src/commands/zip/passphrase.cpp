/*
 * Judges a passphrase in one pass over its code points, noting which character classes occur, and
 * looks for a NUL byte in a separate check; both return a text to refuse and nothing to accept.
 */
#include "commands/zip/passphrase.h"

#include <unicode/uchar.h>

#include "common/utf8.h"

namespace commands {

std::optional<std::string> check_passphrase_strength(std::string_view passphrase) {
  bool lower = false, upper = false, numeric = false, other = false;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < passphrase.size();) {
    // An ill-formed sequence reads as one replacement character.
    const auto step = common::utf8::step(passphrase, i, common::utf8::Invalid::ReplaceSubpart);
    const auto c = static_cast<UChar32>(step.value);
    i += step.length;
    ++characters;
    const auto category = u_charType(c);
    // Classes can overlap: the Roman numeral U+2167 is a letter number with the upper-case
    // property, so it counts in both.
    const bool is_numeric = category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER ||
                            category == U_OTHER_NUMBER;
    lower |= u_hasBinaryProperty(c, UCHAR_LOWERCASE) != 0;
    upper |= u_hasBinaryProperty(c, UCHAR_UPPERCASE) != 0;
    numeric |= is_numeric;
    other |= !is_numeric && u_hasBinaryProperty(c, UCHAR_ALPHABETIC) == 0;
  }
  // Length is judged first: "abc" is too short, not too weak.
  if (characters < 8) return "pass_too_short";
  // "abcdefgh" shows one class and is refused; "abcdefg1" shows two and passes.
  if (int{lower} + int{upper} + int{numeric} + int{other} < 2) return "pass_too_weak";
  return std::nullopt;
}

std::optional<std::string> refuse_passphrase_nul(std::string_view passphrase) {
  if (passphrase.find('\0') == std::string_view::npos) return std::nullopt;
  return "the passphrase contains a NUL byte";
}

}  // namespace commands
