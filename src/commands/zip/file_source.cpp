#include "commands/zip/file_source.h"

#include <sys/stat.h>

#include "platform/bounded_read.h"

namespace commands {
namespace {

struct GuardedFile {
  std::filesystem::path path;
  std::uint64_t size = 0;
  platform::FileSystem* files = nullptr;
  std::shared_ptr<std::error_code> failure;
  platform::UniqueFd fd;
  std::uint64_t reported = 0;  // the size the open file reported
  std::uint64_t read = 0;
  zip_file_attributes_t attributes{};
  zip_error_t error{};

  zip_int64_t fail(int zip_code, const std::error_code& ec) {
    if (!*failure) *failure = ec;
    zip_error_set(&error, zip_code, ec.category() == std::generic_category() ? ec.value() : 0);
    return -1;
  }

  zip_int64_t open() {
    auto opened = open_content(path, *files);
    if (!opened) return fail(ZIP_ER_OPEN, opened.error());
    fd = std::move(opened.value().fd);
    reported = opened.value().size;
    read = 0;
    return 0;
  }

  zip_int64_t read_into(void* data, zip_uint64_t len) {
    std::size_t got = 0;
    if (auto ec = platform::read_some(fd.get(), static_cast<unsigned char*>(data), len, got)) {
      return fail(ZIP_ER_READ, ec);
    }
    read += got;
    if (reported == 0 && read > platform::kUnsizedReadLimit) {
      return fail(ZIP_ER_READ, platform::make_error_code(platform::ReadErrc::unsized_too_long));
    }
    return static_cast<zip_int64_t>(got);
  }

  zip_int64_t stat(void* data) {
    auto* st = static_cast<zip_stat_t*>(data);
    zip_stat_init(st);
    st->size = size;
    st->valid |= ZIP_STAT_SIZE;
    return sizeof(zip_stat_t);
  }
};

zip_int64_t callback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* file = static_cast<GuardedFile*>(userdata);
  switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES:
      if (len < sizeof(zip_file_attributes_t)) {
        zip_error_set(&file->error, ZIP_ER_INVAL, 0);
        return -1;
      }
      *static_cast<zip_file_attributes_t*>(data) = file->attributes;
      return sizeof(zip_file_attributes_t);
    case ZIP_SOURCE_OPEN: return file->open();
    case ZIP_SOURCE_READ: return file->read_into(data, len);
    case ZIP_SOURCE_CLOSE: file->fd.reset(); return 0;
    case ZIP_SOURCE_STAT: return file->stat(data);
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&file->error, data, len);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&file->error);
      delete file;
      return 0;
    default: zip_error_set(&file->error, ZIP_ER_OPNOTSUPP, 0); return -1;
  }
}

}  // namespace

error::Result<platform::RegularFile, std::error_code> open_content(const std::filesystem::path& path,
                                                                   platform::FileSystem& files) {
  auto opened = files.open_regular(path);
  if (!opened) return opened;
  if (auto ec = platform::refuse_pseudo_file(opened.value().fd.get())) return error::err(ec);
  return opened;
}

zip_source_t* guarded_file_source(zip_t* archive, const std::filesystem::path& path, const struct stat& st,
                                  platform::FileSystem& files, std::shared_ptr<std::error_code> failure) {
  auto* file = new GuardedFile;
  file->path = path;
  file->size = static_cast<std::uint64_t>(st.st_size);
  file->files = &files;
  file->failure = std::move(failure);
  // The permission bits as libzip's own file source gives them.
  zip_file_attributes_init(&file->attributes);
  file->attributes.valid = ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
  file->attributes.host_system = ZIP_OPSYS_UNIX;
  file->attributes.external_file_attributes = (static_cast<zip_uint32_t>(st.st_mode) << 16) |
                                              ((st.st_mode & S_IWUSR) != 0 ? 0 : 1);
  zip_error_init(&file->error);
  zip_source_t* source = zip_source_function(archive, callback, file);
  if (source == nullptr) {
    zip_error_fini(&file->error);
    delete file;
  }
  return source;
}

}  // namespace commands
