// The ZIP records the archive checks read, as named fields: each field's offset from its
// record's signature and its width in bytes, all little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace commands {

struct ZipField {
  std::size_t offset;
  std::size_t width;
};

// The value of `field` in `record`, which must hold it.
inline std::uint64_t read_field(std::string_view record, ZipField field) {
  std::uint64_t value = 0;
  for (std::size_t i = field.width; i-- > 0;) {
    value = value << 8 | static_cast<unsigned char>(record[field.offset + i]);
  }
  return value;
}

// A 16- or 32-bit field holding all ones: its value is in the ZIP64 records.
constexpr std::uint64_t all_ones(ZipField field) { return field.width == 2 ? 0xFFFF : 0xFFFFFFFF; }

constexpr ZipField kZipSignature{0, 4};

// End of central directory record, followed by a comment of `kCommentLength` bytes.
struct ZipEnd {
  static constexpr std::uint32_t kMagic = 0x06054b50;
  static constexpr std::size_t kSize = 22;
  static constexpr ZipField kThisDisk{4, 2};
  static constexpr ZipField kDirectoryDisk{6, 2};
  static constexpr ZipField kEntriesHere{8, 2};
  static constexpr ZipField kEntries{10, 2};
  static constexpr ZipField kDirectorySize{12, 4};
  static constexpr ZipField kDirectoryOffset{16, 4};
  static constexpr ZipField kCommentLength{20, 2};
  static constexpr std::size_t kLongestComment = 0xFFFF;
};

// ZIP64 end of central directory locator: stands right before the end record.
struct ZipLocator {
  static constexpr std::uint32_t kMagic = 0x07064b50;
  static constexpr std::size_t kSize = 20;
  static constexpr ZipField kEndDiskLow{4, 2};  // the disk field as libzip reads it: two halves
  static constexpr ZipField kEndDiskHigh{6, 2};
  static constexpr ZipField kEndOffset{8, 8};
};

// ZIP64 end of central directory record (its fixed part).
struct ZipEnd64 {
  static constexpr std::uint32_t kMagic = 0x06064b50;
  static constexpr std::size_t kSize = 56;
  static constexpr ZipField kThisDisk{16, 4};
  static constexpr ZipField kDirectoryDisk{20, 4};
  static constexpr ZipField kEntriesHere{24, 8};
  static constexpr ZipField kEntries{32, 8};
  static constexpr ZipField kDirectorySize{40, 8};
  static constexpr ZipField kDirectoryOffset{48, 8};
};

// Central directory record, followed by its name, extra field and comment.
struct ZipCentral {
  static constexpr std::uint32_t kMagic = 0x02014b50;
  static constexpr std::size_t kSize = 46;
  static constexpr ZipField kStoredSize{20, 4};
  static constexpr ZipField kContentSize{24, 4};
  static constexpr ZipField kNameLength{28, 2};
  static constexpr ZipField kExtraLength{30, 2};
  static constexpr ZipField kCommentLength{32, 2};
  static constexpr ZipField kLocalOffset{42, 4};
};

// One block of an extra field: its id and length, then its data.
struct ZipExtraBlock {
  static constexpr std::size_t kHeaderSize = 4;
  static constexpr ZipField kId{0, 2};
  static constexpr ZipField kLength{2, 2};
  static constexpr std::uint64_t kZip64Id = 0x0001;  // 64-bit sizes and offset, in this order
};

// Local file header: its fixed part.
struct ZipLocal {
  static constexpr std::size_t kSize = 30;
};

}  // namespace commands
