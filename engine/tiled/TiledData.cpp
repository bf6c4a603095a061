/*
 * Turns encoded text into numbers in separate stages the caller chains: base64 to bytes,
 * decompression to exactly the expected size, then bytes to 32-bit words. The decoders return
 * nullopt on bad input, not partial output.
 */
#include "engine/tiled/TiledData.h"

#include <zlib.h>
#include <zstd.h>

namespace td {

std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view s) {
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  int bits = 0;
  size_t i = 0;
  for (; i < s.size() && s[i] != '='; ++i) {
    const char c = s[i];
    int v = c >= 'A' && c <= 'Z'   ? c - 'A'
            : c >= 'a' && c <= 'z' ? c - 'a' + 26
            : c >= '0' && c <= '9' ? c - '0' + 52
            : c == '+'             ? 62
            : c == '/'             ? 63
                                   : -1;
    if (v < 0) return std::nullopt;
    // Old bits simply shift off the top. "TWE=": T and W give 12 bits, 1238, and 1238 >> 4 is 77
    // ('M'); E then completes 97 ('a'), and the two bits left over are dropped.
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
    }
  }
  for (; i < s.size(); ++i)
    if (s[i] != '=') return std::nullopt;
  return out;
}

std::optional<std::vector<uint8_t>> Inflate(const std::vector<uint8_t>& in, size_t expected) {
  // One byte more than expected, so that data running long is told from data that fits.
  std::vector<uint8_t> out(expected + 1);
  z_stream z{};
  // 15 is the largest window; adding 32 makes zlib detect a zlib or gzip header itself.
  if (inflateInit2(&z, 15 + 32) != Z_OK) return std::nullopt;
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  const size_t got = out.size() - z.avail_out;
  inflateEnd(&z);
  // Without Z_STREAM_END the data was cut short or overran the buffer.
  if (rc != Z_STREAM_END || got != expected) return std::nullopt;
  out.resize(got);
  return out;
}

std::optional<std::vector<uint8_t>> Unzstd(const std::vector<uint8_t>& in, size_t expected) {
  std::vector<uint8_t> out(expected + 1);
  const size_t got = ZSTD_decompress(out.data(), out.size(), in.data(), in.size());
  if (ZSTD_isError(got) || got != expected) return std::nullopt;
  out.resize(got);
  return out;
}

std::vector<uint32_t> LittleEndianWords(const std::vector<uint8_t>& b) {
  std::vector<uint32_t> out;
  out.reserve(b.size() / 4);
  // One to three trailing bytes are ignored.
  for (size_t i = 0; i + 4 <= b.size(); i += 4)
    out.push_back(uint32_t(b[i]) | uint32_t(b[i + 1]) << 8 | uint32_t(b[i + 2]) << 16 | uint32_t(b[i + 3]) << 24);
  return out;
}

}  // namespace td
