/*
 * Turns the stored bytes of one entry into content by pulling from a source callback and pushing
 * to a sink callback. `decode_raw` picks the decoder by method number, and each decoder loops over
 * buffers whose size does not depend on what the entry declares. An empty result means the decoder
 * finished; otherwise the value tells whether the source, the sink or the data stopped it. LZMA
 * and xz differ only in how they set up the stream and then share `run_lzma`. Library state is
 * held by owners, so early returns release it too.
 */
#include "commands/zip/raw_decoders.h"

#include <array>
#include <memory>
#include <vector>

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

namespace commands {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

// `lzma_end` frees what liblzma allocated inside the stream; the `lzma_stream` itself is a local
// variable and must not be deleted.
struct LzmaEnd {
  void operator()(lzma_stream* s) const { lzma_end(s); }
};

// Runs an initialised liblzma stream over the rest of `source`.
std::optional<DecodeStop> run_lzma(lzma_stream& stream, std::uint64_t expected, bool raw_lzma1, const RawSource& source,
                                   const DecodedSink& sink) {
  std::array<char, kChunk> in{};
  std::array<std::uint8_t, kChunk> out{};
  std::uint64_t produced = 0;
  bool input_done = false;
  while (true) {
    // Refilled only once liblzma has used up the buffer, since one chunk of input can fill the
    // output many times. After the source has reported its end it is not asked again.
    if (stream.avail_in == 0 && !input_done) {
      const std::int64_t got = source(in.data(), in.size());
      if (got < 0) return DecodeStop::Source;
      input_done = got == 0;
      stream.next_in = reinterpret_cast<const std::uint8_t*>(in.data());
      stream.avail_in = static_cast<std::size_t>(got);
    }
    stream.next_out = out.data();
    stream.avail_out = out.size();
    // LZMA_FINISH announces that no input follows. The xz decoder needs it: with LZMA_CONCATENATED
    // it reports LZMA_STREAM_END only after being told so, because another stream could still
    // come.
    const lzma_ret ret = lzma_code(&stream, input_done ? LZMA_FINISH : LZMA_RUN);
    const std::size_t made = out.size() - stream.avail_out;
    produced += made;
    // Output goes to the sink before `ret` is examined, because the call that reports the end of
    // the stream may also have produced the last bytes.
    if (made > 0 && !sink(std::string_view(reinterpret_cast<const char*>(out.data()), made))) return DecodeStop::Sink;
    if (ret == LZMA_STREAM_END) return std::nullopt;
    // A raw LZMA stream without an end marker stops once the declared size is reached.
    if (raw_lzma1 && produced == expected && input_done && stream.avail_in == 0) return std::nullopt;
    if (ret != LZMA_OK) return DecodeStop::Corrupt;
    // With the input gone and nothing produced, another call could not get further: the data is
    // truncated, and stopping here keeps the loop from spinning.
    if (input_done && made == 0 && stream.avail_in == 0) return DecodeStop::Corrupt;
  }
}

// Reads exactly `size` bytes from `source`.
bool read_exact(const RawSource& source, char* buffer, std::size_t size) {
  // The source may give fewer bytes than asked, so the rest is requested until the buffer is full.
  // An end and a failure both give false.
  while (size > 0) {
    const std::int64_t got = source(buffer, size);
    if (got <= 0) return false;
    buffer += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// Method 14: a 4-byte header (version, properties size), the LZMA1 properties, the raw stream.
std::optional<DecodeStop> decode_lzma(std::uint64_t expected, const RawSource& source, const DecodedSink& sink) {
  std::array<char, 4> header{};
  if (!read_exact(source, header.data(), header.size())) return DecodeStop::Corrupt;
  // The size is little-endian in bytes 2 and 3, so 05 00 reads as 5. LZMA1 properties take exactly
  // 5 bytes: one for the literal and position bits, four for the dictionary size. The version in
  // bytes 0 and 1 is not examined.
  const std::size_t props_size = static_cast<std::uint8_t>(header[2]) | (static_cast<std::uint8_t>(header[3]) << 8);
  if (props_size != 5) return DecodeStop::Corrupt;
  std::array<char, 5> props{};
  if (!read_exact(source, props.data(), props.size())) return DecodeStop::Corrupt;
  // LZMA_VLI_UNKNOWN ends the filter list; the null options of the first filter are filled in by
  // `lzma_properties_decode`.
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
  if (lzma_properties_decode(&filters[0], nullptr, reinterpret_cast<const std::uint8_t*>(props.data()), props.size()) !=
      LZMA_OK) {
    return DecodeStop::Corrupt;
  }
  // With a null allocator liblzma allocates the options with `malloc`, so they are released with
  // `free`.
  std::unique_ptr<void, void (*)(void*)> options(filters[0].options, std::free);
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_raw_decoder(&stream, filters) != LZMA_OK) return DecodeStop::Corrupt;
  std::unique_ptr<lzma_stream, LzmaEnd> owner(&stream);
  return run_lzma(stream, expected, true, source, sink);
}

std::optional<DecodeStop> decode_xz(std::uint64_t expected, const RawSource& source, const DecodedSink& sink) {
  lzma_stream stream = LZMA_STREAM_INIT;
  // LZMA_CONCATENATED accepts several xz streams one after another. `expected` plays no part in
  // ending them, as `run_lzma` looks at it only for raw LZMA1.
  if (lzma_stream_decoder(&stream, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK) return DecodeStop::Corrupt;
  std::unique_ptr<lzma_stream, LzmaEnd> owner(&stream);
  return run_lzma(stream, expected, false, source, sink);
}

// Frames that follow one another are decoded in turn: completing one does not stop the loop, only
// the end of the source does.
std::optional<DecodeStop> decode_zstd(const RawSource& source, const DecodedSink& sink) {
  std::unique_ptr<ZSTD_DStream, decltype(&ZSTD_freeDStream)> stream(ZSTD_createDStream(), ZSTD_freeDStream);
  if (!stream) return DecodeStop::Corrupt;
  std::vector<char> in(ZSTD_DStreamInSize());
  std::vector<char> out(ZSTD_DStreamOutSize());
  std::size_t last = 0;  // 0 once a frame is complete
  bool any = false;
  while (true) {
    const std::int64_t got = source(in.data(), in.size());
    if (got < 0) return DecodeStop::Source;
    // Ending is valid only on a frame boundary. An empty source is corrupt, because even empty
    // content is stored as a frame, and an end inside a frame leaves `last` above 0.
    if (got == 0) return (any && last == 0) ? std::nullopt : std::optional(DecodeStop::Corrupt);
    any = true;
    ZSTD_inBuffer input{in.data(), static_cast<std::size_t>(got), 0};
    while (input.pos < input.size) {
      ZSTD_outBuffer output{out.data(), out.size(), 0};
      last = ZSTD_decompressStream(stream.get(), &output, &input);
      if (ZSTD_isError(last)) return DecodeStop::Corrupt;
      if (output.pos > 0 && !sink(std::string_view(out.data(), output.pos))) return DecodeStop::Sink;
    }
  }
}

// Stored data carries no end mark of its own, so the end of the source is the end of the content.
std::optional<DecodeStop> copy_stored(const RawSource& source, const DecodedSink& sink) {
  std::vector<char> in(kChunk);
  while (true) {
    const std::int64_t got = source(in.data(), in.size());
    if (got < 0) return DecodeStop::Source;
    if (got == 0) return std::nullopt;
    if (!sink(std::string_view(in.data(), static_cast<std::size_t>(got)))) return DecodeStop::Sink;
  }
}

// Drains what the source still holds after the end of a stream (nothing, for a sound entry).
void drain(const RawSource& source, std::vector<char>& in) {
  // A decoder stops asking once its stream ends, so this carries the source on to its own end.
  // Both 0 and -1 stop the loop.
  while (source(in.data(), in.size()) > 0) {
  }
}

std::optional<DecodeStop> inflate_raw(const RawSource& source, const DecodedSink& sink) {
  z_stream stream{};
  // Negative window bits select raw Deflate, without zlib's header and checksum, which is how ZIP
  // stores it; MAX_WBITS allows the largest window, 32 KiB.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return DecodeStop::Corrupt;
  std::unique_ptr<z_stream, int (*)(z_stream*)> owner(&stream, inflateEnd);
  std::vector<char> in(kChunk);
  std::vector<char> out(kChunk);
  int ret = Z_OK;
  while (ret != Z_STREAM_END) {
    const std::int64_t got = source(in.data(), in.size());
    if (got < 0) return DecodeStop::Source;
    if (got == 0) return DecodeStop::Corrupt;
    stream.next_in = reinterpret_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(got);
    // One chunk of input can inflate to many chunks of output, hence the inner loop. It also stops
    // at the end of the stream, so input left in the buffer after it is dropped.
    while (stream.avail_in > 0 && ret != Z_STREAM_END) {
      stream.next_out = reinterpret_cast<Bytef*>(out.data());
      stream.avail_out = static_cast<uInt>(out.size());
      ret = inflate(&stream, Z_NO_FLUSH);
      if (ret != Z_OK && ret != Z_STREAM_END) return DecodeStop::Corrupt;
      const std::size_t made = out.size() - stream.avail_out;
      if (made > 0 && !sink(std::string_view(out.data(), made))) return DecodeStop::Sink;
    }
  }
  drain(source, in);
  return std::nullopt;
}

std::optional<DecodeStop> decode_bzip2(const RawSource& source, const DecodedSink& sink) {
  bz_stream stream{};
  // The zeros ask for no diagnostic output and for the faster algorithm that uses more memory.
  if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) return DecodeStop::Corrupt;
  std::unique_ptr<bz_stream, int (*)(bz_stream*)> owner(&stream, BZ2_bzDecompressEnd);
  std::vector<char> in(kChunk);
  std::vector<char> out(kChunk);
  int ret = BZ_OK;
  // The same two loops as in `inflate_raw`: the outer one refills the input, the inner one empties
  // it through the output buffer.
  while (ret != BZ_STREAM_END) {
    const std::int64_t got = source(in.data(), in.size());
    if (got < 0) return DecodeStop::Source;
    if (got == 0) return DecodeStop::Corrupt;
    stream.next_in = in.data();
    stream.avail_in = static_cast<unsigned>(got);
    while (stream.avail_in > 0 && ret != BZ_STREAM_END) {
      stream.next_out = out.data();
      stream.avail_out = static_cast<unsigned>(out.size());
      ret = BZ2_bzDecompress(&stream);
      if (ret != BZ_OK && ret != BZ_STREAM_END) return DecodeStop::Corrupt;
      const std::size_t made = out.size() - stream.avail_out;
      if (made > 0 && !sink(std::string_view(out.data(), made))) return DecodeStop::Sink;
    }
  }
  drain(source, in);
  return std::nullopt;
}

}  // namespace

// Must accept the same methods as the switch in `decode_raw`; a method added to one needs adding
// to the other.
bool can_decode_raw(std::uint16_t method) {
  return method == 0 || method == 8 || method == kMethodBzip2 || has_raw_decoder(method);
}

// `can_decode_raw` builds on this set, so a method added here also needs a case in `decode_raw`.
bool has_raw_decoder(std::uint16_t method) {
  return method == kMethodLzma || method == kMethodXz || method == kMethodZstd;
}

std::optional<DecodeStop> decode_raw(std::uint16_t method, std::uint64_t expected, const RawSource& source,
                                     const DecodedSink& sink) {
  switch (method) {
    case 0: return copy_stored(source, sink);
    case 8: return inflate_raw(source, sink);
    case kMethodBzip2: return decode_bzip2(source, sink);
    case kMethodLzma: return decode_lzma(expected, source, sink);
    case kMethodXz: return decode_xz(expected, source, sink);
    case kMethodZstd: return decode_zstd(source, sink);
    // An unknown method is refused without reading from the source.
    default: return DecodeStop::Corrupt;
  }
}

}  // namespace commands
