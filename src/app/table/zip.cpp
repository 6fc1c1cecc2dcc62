// The command table's rows for ZIP archives, in table order.
#include "app/table/rows.h"

#include "app/handle_sink.h"
#include "commands/zip/compress.h"
#include "commands/zip/decompress.h"
#include "commands/zip/decrypt_zip.h"
#include "commands/zip/export_encrypted_zip.h"

namespace app::table {
namespace {

// Binds the ZIP commands to their functions. The rows differ mainly in where they run: compress
// and decrypt_zip on the pool, decompress as Runs::Async, and export_encrypted_zip as
// Runs::AsyncDetached. That last row also needs the app and the runtime, while the others capture
// only files.
const CommandSpec kRows[] = {
    {"compress", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       return bind_args(
           c,
           [files = c.services.files](const Strs& paths, const Str& dest) {
             return answer(commands::compress(paths, dest, *files));
           },
           arg<Strs>("paths"), arg<Str>("dest"));
     }},
    {"decompress", Runs::Async, kOwnReport,
     [](const Call& c) {
       return bind_args(
           c,
           [files = c.services.files](const Str& path, const Str& dest_dir) {
             return answer(commands::decompress(path, dest_dir, *files));
           },
           arg<Str>("path"), arg<Str>("destDir"));
     }},
    {"decrypt_zip", Runs::AsyncPool, kOwnReport,
     [](const Call& c) {
       // Archive and key are both Str, so their order here must match the command's parameters.
       return bind_args(
           c,
           [files = c.services.files](const Str& archive, const Str& key) {
             return answer(commands::decrypt_zip(archive, key, *files));
           },
           arg<Str>("archive"), arg<Str>("key"));
     }},
    {"export_encrypted_zip", Runs::AsyncDetached, kOwnReport,
     [](const Call& c) {
       return bind_args(
           c,
           [app = c.services.app, runtime = c.services.runtime, files = c.services.files](const Strs& paths,
                                                                                          const Str& key) {
             // Unlike the other rows, this one passes a shared sink and the files handle itself,
             // not a dereferenced `*files` or a temporary HandleSink.
             return answer(commands::export_encrypted_zip(shared_sink(app), runtime, files, paths, key));
           },
           arg<Strs>("paths"), arg<Str>("key"));
     }},
};

}  // namespace

// Rows added to the array are picked up here without a separate count.
std::span<const CommandSpec> zip_commands() { return kRows; }

}  // namespace app::table
