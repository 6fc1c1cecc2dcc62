// The content security policy header built from the configured directives.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error/result.h"

namespace shell_core {

// One directive and its sources in order. A source in braces names a shell scheme by role:
// {ipc} {ipc-http} {app} {app-http} {asset} {asset-url} {asset-http}.
using CspDirective = std::pair<std::string, std::vector<std::string>>;

// "default-src 'self' ipc: ...; img-src ...; media-src ..." with roles replaced by the shell's
// forms and `hashes` appended to default-src (the fallback of script-src and style-src).
// Fails with "unknown source role {x}" for a role the shell does not have.
error::Result<std::string, std::string> build_csp(std::span<const CspDirective> directives,
                                                  std::span<const std::string_view> hashes);

// "'sha256-<base64>'" of the text of every inline <script> (one without a src attribute), in
// document order.
std::vector<std::string> inline_script_hashes(std::string_view html);

}  // namespace shell_core
