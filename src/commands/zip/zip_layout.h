// The ZIP records the archive checks read, as named fields: each field's offset from its
// record's signature and its width in bytes, all little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace commands::zip_layout {

struct Field {
  std::size_t offset;
  std::size_t width;
  constexpr std::size_t end() const { return offset + width; }
};

// The value of `field` in `record`, which must hold it (record.size() >= field.end()).
inline std::uint64_t read(std::string_view record, Field field) {
  std::uint64_t value = 0;
  for (std::size_t i = field.width; i-- > 0;) {
    value = value << 8 | static_cast<unsigned char>(record[field.offset + i]);
  }
  return value;
}

constexpr Field kSignature{0, 4};

// A 16- or 32-bit field holding all ones: its value is in the ZIP64 records.
constexpr std::uint64_t all_ones(Field field) { return field.width == 2 ? 0xFFFF : 0xFFFFFFFF; }

// End of central directory record, followed by a comment of `kCommentLength` bytes.
namespace end {
constexpr std::uint32_t kMagic = 0x06054b50;
constexpr std::size_t kSize = 22;
constexpr Field kThisDisk{4, 2};
constexpr Field kDirectoryDisk{6, 2};
constexpr Field kEntriesHere{8, 2};
constexpr Field kEntries{10, 2};
constexpr Field kDirectorySize{12, 4};
constexpr Field kDirectoryOffset{16, 4};
constexpr Field kCommentLength{20, 2};
constexpr std::size_t kLongestComment = 0xFFFF;
}  // namespace end

// ZIP64 end of central directory locator: stands right before the end record.
namespace locator {
constexpr std::uint32_t kMagic = 0x07064b50;
constexpr std::size_t kSize = 20;
constexpr Field kEndDiskLow{4, 2};  // the disk field as libzip reads it: two 16-bit halves
constexpr Field kEndDiskHigh{6, 2};
constexpr Field kEndOffset{8, 8};
}  // namespace locator

// ZIP64 end of central directory record (its fixed part).
namespace end64 {
constexpr std::uint32_t kMagic = 0x06064b50;
constexpr std::size_t kSize = 56;
constexpr Field kThisDisk{16, 4};
constexpr Field kDirectoryDisk{20, 4};
constexpr Field kEntriesHere{24, 8};
constexpr Field kEntries{32, 8};
constexpr Field kDirectorySize{40, 8};
constexpr Field kDirectoryOffset{48, 8};
}  // namespace end64

// Central directory record, followed by its name, extra field and comment.
namespace central {
constexpr std::uint32_t kMagic = 0x02014b50;
constexpr std::size_t kSize = 46;
constexpr Field kStoredSize{20, 4};
constexpr Field kContentSize{24, 4};
constexpr Field kNameLength{28, 2};
constexpr Field kExtraLength{30, 2};
constexpr Field kCommentLength{32, 2};
constexpr Field kLocalOffset{42, 4};
}  // namespace central

// One block of an extra field: its id and length, then its data.
namespace extra {
constexpr std::size_t kHeaderSize = 4;
constexpr Field kId{0, 2};
constexpr Field kLength{2, 2};
constexpr std::uint64_t kZip64Id = 0x0001;  // 64-bit sizes and offset, in this order
}  // namespace extra

// Local file header: its fixed part.
namespace local {
constexpr std::size_t kSize = 30;
}  // namespace local

}  // namespace commands::zip_layout
