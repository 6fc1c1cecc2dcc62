#include "commands/zip/passphrase.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace commands {

std::optional<std::string> check_passphrase_strength(std::string_view passphrase) {
  bool lower = false, upper = false, numeric = false, other = false;
  std::size_t characters = 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(passphrase.data());
  const auto length = static_cast<std::int32_t>(passphrase.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) c = 0xFFFD;  // an invalid sequence reads as one replacement character
    ++characters;
    const auto category = u_charType(c);
    const bool is_numeric = category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER ||
                            category == U_OTHER_NUMBER;
    lower |= u_hasBinaryProperty(c, UCHAR_LOWERCASE) != 0;
    upper |= u_hasBinaryProperty(c, UCHAR_UPPERCASE) != 0;
    numeric |= is_numeric;
    other |= !is_numeric && u_hasBinaryProperty(c, UCHAR_ALPHABETIC) == 0;
  }
  if (characters < 8) return "pass_too_short";
  if (int{lower} + int{upper} + int{numeric} + int{other} < 2) return "pass_too_weak";
  return std::nullopt;
}

}  // namespace commands
