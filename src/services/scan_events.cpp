/*
 * Turns scan results into JSON objects for events, adding the keys in sorted order.
 */
#include "services/scan_events.h"

#include <string>
#include <utility>

namespace commands {

common::Json entry_json(const FileEntry& e) { return common::record_tree(e, common::KeyOrder::Alphabetical); }

common::Json partial_payload(std::string_view id_key, std::optional<std::uint32_t> id, std::string_view list_key,
                             common::Json items) {
  common::Json id_value = id ? common::Json(*id) : common::Json(nullptr);
  common::Json j = common::Json::object();
  // The keys are compared at run time because callers choose them: "files" sorts before "id", so
  // that list would go in ahead of the id.
  if (id_key < list_key) {
    j[std::string(id_key)] = std::move(id_value);
    j[std::string(list_key)] = std::move(items);
  } else {
    j[std::string(list_key)] = std::move(items);
    j[std::string(id_key)] = std::move(id_value);
  }
  return j;
}

}  // namespace commands
