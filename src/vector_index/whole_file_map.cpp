#include "vector_index/whole_file_map.h"

#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace vector_index {
namespace {

constexpr const char* kName = "sorvanta-whole-map";

// The default unix VFS's file starts with its methods, its VFS, its inode record and then its
// descriptor. The descriptor read from there is used only when the record holds what is known
// of the file (checked_fd); otherwise the default VFS maps the file as it would anyway.
struct UnixFileHead {
  const sqlite3_io_methods* methods;
  sqlite3_vfs* vfs;
  void* inode;
  int fd;
};

// One read-only shared mapping of a file at some size. The mapping holds the file open, so its
// device and inode name no other file while it lives.
struct Mapping {
  void* base = nullptr;
  sqlite3_int64 size = 0;
  Mapping(void* b, sqlite3_int64 s) : base(b), size(s) {}
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  ~Mapping() { munmap(base, static_cast<std::size_t>(size)); }
};

// The connections of one process share a file's mapping, so the page tables are filled once,
// not once per connection.
class Mappings {
 public:
  // A mapping of the file behind `fd` that covers its present size, and that size.
  std::shared_ptr<const Mapping> covering(int fd, sqlite3_int64& file_size) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size <= 0) return nullptr;
    file_size = st.st_size;
    const std::lock_guard lock(mutex_);
    auto& slot = by_file_[{st.st_dev, st.st_ino}];
    if (auto kept = slot.lock(); kept && kept->size >= st.st_size) return kept;
    void* p = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return nullptr;
    auto made = std::make_shared<const Mapping>(p, st.st_size);
    slot = made;
    return made;
  }

 private:
  std::mutex mutex_;
  std::map<std::pair<dev_t, ino_t>, std::weak_ptr<const Mapping>> by_file_;
};

Mappings& mappings() {
  static auto* all = new Mappings();  // kept to the end: files may close after statics end
  return *all;
}

struct MappedFile {
  sqlite3_file base;
  sqlite3_file* real;                  // the default VFS's file, placed after this record
  int fd = -1;                         // the real file's descriptor; -1: not to be mapped here
  sqlite3_int64 limit = 0;             // the pager's mapping limit; 0 maps nothing
  std::shared_ptr<const Mapping> map;  // held while this file uses it
  bool map_failed = false;             // not tried again until the pager drops the mapping
  sqlite3_int64 usable = 0;            // bytes that may be handed out
  int fetches_out = 0;                 // pointers handed out and not yet given back
};

constexpr std::size_t kRealOffset = (sizeof(MappedFile) + 15) / 16 * 16;

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

MappedFile* mapped(sqlite3_file* file) { return reinterpret_cast<MappedFile*>(file); }
sqlite3_file* real(sqlite3_file* file) { return mapped(file)->real; }

void unmap(MappedFile* f) {
  f->map.reset();
  f->usable = 0;
  f->map_failed = false;
}

// Takes a mapping that covers the file's present size. A failure leaves it unmapped: pages
// are then read.
void map_whole(MappedFile* f) {
  sqlite3_int64 file_size = 0;
  f->map = mappings().covering(f->fd, file_size);
  f->usable = f->map ? file_size : 0;
  f->map_failed = !f->map;
}

// The default VFS's descriptor, once the record read holds the VFS that opened the file and
// the descriptor is of a regular file the size the default VFS gives.
int checked_fd(sqlite3_file* real_file) {
  UnixFileHead head{};
  std::memcpy(&head, real_file, sizeof head);
  if (head.vfs != g_real || head.fd < 0) return -1;
  struct stat st {};
  sqlite3_int64 size = -1;
  if (fstat(head.fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  if (real_file->pMethods->xFileSize(real_file, &size) != SQLITE_OK || size != st.st_size) return -1;
  return head.fd;
}

int x_close(sqlite3_file* file) {
  MappedFile* f = mapped(file);
  sqlite3_file* real_file = f->real;
  f->~MappedFile();
  return real_file->pMethods->xClose(real_file);
}

int x_read(sqlite3_file* file, void* buf, int amount, sqlite3_int64 offset) {
  return real(file)->pMethods->xRead(real(file), buf, amount, offset);
}

int x_write(sqlite3_file* file, const void* buf, int amount, sqlite3_int64 offset) {
  return real(file)->pMethods->xWrite(real(file), buf, amount, offset);
}

int x_truncate(sqlite3_file* file, sqlite3_int64 size) {
  MappedFile* f = mapped(file);
  const int rc = f->real->pMethods->xTruncate(f->real, size);
  // Pages past the new end are read, never fetched: touching them in the map would fault.
  if (size < f->usable) f->usable = size;
  return rc;
}

int x_sync(sqlite3_file* file, int flags) { return real(file)->pMethods->xSync(real(file), flags); }

int x_file_size(sqlite3_file* file, sqlite3_int64* size) { return real(file)->pMethods->xFileSize(real(file), size); }

int x_lock(sqlite3_file* file, int level) { return real(file)->pMethods->xLock(real(file), level); }

int x_unlock(sqlite3_file* file, int level) { return real(file)->pMethods->xUnlock(real(file), level); }

int x_check_reserved_lock(sqlite3_file* file, int* out) {
  return real(file)->pMethods->xCheckReservedLock(real(file), out);
}

int x_file_control(sqlite3_file* file, int op, void* arg) {
  MappedFile* f = mapped(file);
  if (op == SQLITE_FCNTL_MMAP_SIZE && f->fd >= 0) {
    // The limit is kept here: the default VFS never maps this file itself.
    auto* limit = static_cast<sqlite3_int64*>(arg);
    const sqlite3_int64 asked = *limit;
    *limit = f->limit;
    if (asked >= 0) {
      f->limit = asked;
      if (f->fetches_out == 0) unmap(f);
    }
    return SQLITE_OK;
  }
  const int rc = f->real->pMethods->xFileControl(f->real, op, arg);
  if (op == SQLITE_FCNTL_VFSNAME && rc == SQLITE_OK) {
    // "this/below", as VFS shims name themselves.
    auto* name = static_cast<char**>(arg);
    char* below = *name;
    *name = sqlite3_mprintf("%s/%s", kName, below ? below : "");
    sqlite3_free(below);
  }
  return rc;
}

int x_sector_size(sqlite3_file* file) { return real(file)->pMethods->xSectorSize(real(file)); }

int x_device_characteristics(sqlite3_file* file) { return real(file)->pMethods->xDeviceCharacteristics(real(file)); }

int x_shm_map(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
  return real(file)->pMethods->xShmMap(real(file), region, size, extend, out);
}

int x_shm_lock(sqlite3_file* file, int offset, int n, int flags) {
  return real(file)->pMethods->xShmLock(real(file), offset, n, flags);
}

void x_shm_barrier(sqlite3_file* file) { real(file)->pMethods->xShmBarrier(real(file)); }

int x_shm_unmap(sqlite3_file* file, int delete_flag) {
  return real(file)->pMethods->xShmUnmap(real(file), delete_flag);
}

// A page inside the mapping is handed out in place; anything else gets no pointer, and the
// pager reads it instead. The mapping is made on the first fetch after it was dropped, as the
// default VFS does; the pager drops it whenever another connection may have changed the file.
int x_fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
  MappedFile* f = mapped(file);
  if (f->fd < 0) return f->real->pMethods->xFetch(f->real, offset, amount, out);
  *out = nullptr;
  if (f->limit <= 0) return SQLITE_OK;
  if (!f->map && !f->map_failed && f->fetches_out == 0) map_whole(f);
  if (f->map && offset >= 0 && amount >= 0 && offset + amount <= f->usable) {
    *out = static_cast<char*>(f->map->base) + offset;
    ++f->fetches_out;
  }
  return SQLITE_OK;
}

int x_unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
  MappedFile* f = mapped(file);
  if (f->fd < 0) return f->real->pMethods->xUnfetch(f->real, offset, page);
  if (page) {
    --f->fetches_out;
  } else if (f->fetches_out == 0) {
    unmap(f);
  }
  return SQLITE_OK;
}

int x_open(sqlite3_vfs* /*vfs*/, const char* name, sqlite3_file* file, int flags, int* out_flags) {
  // Only main databases are wrapped; the journal, the WAL and temporary files are the
  // default VFS's files as they stand (this VFS's file size holds them).
  if (!(flags & SQLITE_OPEN_MAIN_DB)) return g_real->xOpen(g_real, name, file, flags, out_flags);
  auto* real_file = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealOffset);
  const int rc = g_real->xOpen(g_real, name, real_file, flags, out_flags);
  if (rc != SQLITE_OK || !real_file->pMethods) {
    // The default VFS closes what it half opened; SQLite calls no method on this file.
    file->pMethods = nullptr;
    return rc == SQLITE_OK ? SQLITE_CANTOPEN : rc;
  }
  MappedFile* f = new (file) MappedFile{};
  f->real = real_file;
  // A file whose descriptor cannot be confirmed is left to the default VFS's own mapping.
  f->fd = checked_fd(f->real);
  f->base.pMethods = &g_methods;
  return SQLITE_OK;
}

void register_vfs() {
  sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
  // Only the default unix VFS has the file layout read above.
  if (!real || std::strcmp(real->zName, "unix") != 0 || real->iVersion < 3) return;
  g_real = real;
  g_vfs = *real;
  g_vfs.zName = kName;
  g_vfs.szOsFile = static_cast<int>(kRealOffset) + real->szOsFile;
  g_vfs.xOpen = x_open;
  g_vfs.pNext = nullptr;
  g_methods = sqlite3_io_methods{
      3,
      x_close,
      x_read,
      x_write,
      x_truncate,
      x_sync,
      x_file_size,
      x_lock,
      x_unlock,
      x_check_reserved_lock,
      x_file_control,
      x_sector_size,
      x_device_characteristics,
      x_shm_map,
      x_shm_lock,
      x_shm_barrier,
      x_shm_unmap,
      x_fetch,
      x_unfetch,
  };
  if (sqlite3_vfs_register(&g_vfs, 0) != SQLITE_OK) g_real = nullptr;
}

}  // namespace

const char* whole_file_map_vfs() {
  static std::once_flag once;
  std::call_once(once, register_vfs);
  return g_real ? kName : nullptr;
}

}  // namespace vector_index
