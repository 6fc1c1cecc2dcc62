/*
 * Sorts in two stable passes: the first orders the entries by the chosen field, the second brings
 * folders to the front without disturbing that order. Each entry is moved into a wrapper beside
 * its precomputed key, then moved out again into the result.
 */
#include "commands/files/sort_entries.h"

#include <algorithm>
#include <compare>
#include <string>

#include "common/text.h"

namespace commands {
namespace {

enum class Field { Name, Size, Modified, Kind };

Field field_of(const std::string& field) {
  if (field == "size") return Field::Size;
  if (field == "modified") return Field::Modified;
  if (field == "kind") return Field::Kind;
  return Field::Name;
}

struct Keyed {
  std::string name_key;  // lower-cased name, only for Field::Name
  FileEntry entry;
};

std::strong_ordering compare(const Keyed& a, const Keyed& b, Field field) {
  switch (field) {
    case Field::Size: return a.entry.size <=> b.entry.size;
    case Field::Modified: return a.entry.modified <=> b.entry.modified;
    case Field::Kind: return a.entry.kind.compare(b.entry.kind) <=> 0;
    case Field::Name: break;
  }
  return a.name_key.compare(b.name_key) <=> 0;
}

}  // namespace

std::vector<FileEntry> sort_entries(std::vector<FileEntry> entries, const SortOptions& options) {
  if (entries.size() < 2) return entries;
  const Field field = field_of(options.field);
  std::vector<Keyed> keyed;
  keyed.reserve(entries.size());
  for (auto& e : entries) {
    // Lower-casing once per entry spares doing it in each comparison. The key has to be built
    // before the next line moves `e` away.
    std::string key = field == Field::Name ? common::to_lower(e.name) : std::string();
    keyed.push_back({std::move(key), std::move(e)});
  }
  const bool ascending = options.ascending;
  // Descending flips the test instead of reversing the result, so sizes 5a, 3, 5b give 5a, 5b, 3.
  std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    const auto order = compare(a, b, field);
    return ascending ? order < 0 : order > 0;
  });
  // Runs after the sort, so folders lead in descending order too.
  std::stable_partition(keyed.begin(), keyed.end(), [](const Keyed& k) { return k.entry.is_dir; });
  std::vector<FileEntry> out;
  out.reserve(keyed.size());
  for (auto& k : keyed) out.push_back(std::move(k.entry));
  return out;
}

}  // namespace commands
