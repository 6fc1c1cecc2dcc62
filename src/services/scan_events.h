// The scans' event payloads, keys in alphabetical order.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/json.h"
#include "services/file_entry.h"

namespace commands {

// A FileEntry as a JSON object with its keys in alphabetical order.
common::Json entry_json(const FileEntry& entry);
// {`<id_key>`: id or null, `<list_key>`: items}, keys alphabetical.
common::Json partial_payload(std::string_view id_key, std::optional<std::uint32_t> id, std::string_view list_key,
                             common::Json items);

}  // namespace commands
