/*
 * Reads the search options from JSON with a reader built once, on first use; an absent depth stays
 * empty, leaving the choice of default to the search.
 */
#include "commands/shared/search_options.h"

common::ReadResult<commands::SearchOptions> common::JsonRead<commands::SearchOptions>::read(
    const common::Json& v) {
  using commands::SearchOptions;
  static const auto reader = RecordReader<SearchOptions>("struct SearchOptions")
                                 .required("pattern", &SearchOptions::pattern)
                                 .defaulted("max_depth", &SearchOptions::max_depth)
                                 .required("include_hidden", &SearchOptions::include_hidden);
  return reader.read(v);
}
