/*
 * Reads the sort options from JSON; both keys must be present, and the field's text isn't checked
 * against the known names here.
 */
#include "commands/shared/sort_options.h"

common::ReadResult<commands::SortOptions> common::JsonRead<commands::SortOptions>::read(const common::Json& v) {
  using commands::SortOptions;
  static const auto reader = RecordReader<SortOptions>("struct SortOptions")
                                 .required("field", &SortOptions::field)
                                 .required("ascending", &SortOptions::ascending);
  return reader.read(v);
}
