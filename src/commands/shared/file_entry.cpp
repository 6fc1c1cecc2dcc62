/*
 * Converts a file entry to and from JSON; both directions use the same six keys, so a renamed or
 * added field must be changed in both.
 */
#include "commands/shared/file_entry.h"

namespace commands {

void to_json(common::Json& j, const FileEntry& e) {
  j = common::Json::object();
  // The value must already be an object here, or get_ref to the object type fails.
  j.get_ref<common::Json::object_t&>().reserve(6);  // one allocation for the six keys
  j["name"] = e.name;
  j["path"] = e.path;
  j["is_dir"] = e.is_dir;
  j["size"] = e.size;
  j["modified"] = e.modified;
  j["kind"] = e.kind;
}

}  // namespace commands

common::ReadResult<commands::FileEntry> common::JsonRead<commands::FileEntry>::read(const common::Json& v) {
  using commands::FileEntry;
  // Built on the first read and reused by later ones.
  static const auto reader = RecordReader<FileEntry>("struct FileEntry")
                                 .required("name", &FileEntry::name)
                                 .required("path", &FileEntry::path)
                                 .required("is_dir", &FileEntry::is_dir)
                                 .required("size", &FileEntry::size)
                                 .required("modified", &FileEntry::modified)
                                 .required("kind", &FileEntry::kind);
  return reader.read(v);
}
