#include "text_util/term_prefilter.h"

#include <gtest/gtest.h>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "commands/scan/search_file_content.h"
#include "common/text.h"

namespace {

std::string utf8_of(UChar32 c) {
  char out[U8_MAX_LENGTH];
  std::int32_t length = 0;
  U8_APPEND_UNSAFE(out, length, c);
  return std::string(out, static_cast<std::size_t>(length));
}

bool prefilter_points(std::string_view text, std::string_view term) {
  const text_util::TermPrefilter filter(term);
  return text_util::TermPrefilter::Scan(filter, text).next(0) != std::string_view::npos;
}

}  // namespace

// Every character that has case, on its own, alone and next to an ASCII letter: wherever the exact
// comparison finds the term, the prefilter points at the text too.
TEST(TermPrefilter, NeverMissesACharacterThroughItsLowerCase) {
  for (UChar32 c = 0x41; c <= 0x10FFFF; ++c) {
    if (!u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_CASEMAPPED)) continue;  // its own lower case
    const std::string text = "x" + utf8_of(c) + "Yz";
    const std::string lower = common::to_lower(utf8_of(c));
    for (const std::string& term : {lower, lower + "y", "x" + lower}) {
      if (!commands::locate_ignoring_case(text, term)) continue;
      EXPECT_TRUE(prefilter_points(text, term)) << "U+" << std::hex << c << " term " << term;
    }
  }
}

TEST(TermPrefilter, PointsAtCaseVariantsAndPassesOverOtherText) {
  struct Case {
    std::string text, term;
    bool points;
  };
  const Case cases[] = {
      {"Pay the INVOICE", "invoice", true},
      {"at 5 \u212A", "5 k", true},  // the Kelvin sign lower-cases to "k"
      {"İstanbul", "i", true},       // the dotted capital I to "i" and a dot
      {"ΟΔΟΣ", "οδος", true},        // final and medial sigma alike
      {"ǅungla", "ǆungla", true},    // a title-case letter
      {"STRASSE", "ß", false},       // lower-casing never turns "SS" into "ß"
      {"STRASSE", "straße", true},   // may point where the exact comparison fails
      {"plain text", "invoice", false},
      {"這是發票", "发票", false},
      {"", "", false},
      {"\n", "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(prefilter_points(c.text, c.term), c.points) << c.text << " / " << c.term;
}
