/*
 * Checks the steps that turn a Tiled layer's stored text into cell numbers: base64 to bytes,
 * compressed bytes to a known size, bytes to 32-bit words, and also the reader of hex colours. The
 * compressed input is made on the spot by zlib and zstd through the small helpers at the top, then
 * cut short or read with the wrong size or codec. Refused input is expected back as an empty
 * optional, so the tests compare has_value before they look at any content.
 */
#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/tiled/TiledData.h"

namespace td {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// zlib (windowBits 15) or gzip (31) as Tiled writes them.
Bytes Deflate(const Bytes& in, int windowBits) {
  // Zeroing the stream leaves its allocator pointers null, which zlib takes as a request for its
  // own malloc and free.
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // The bound is asked for after deflateInit2 because it depends on the stream's settings. With
  // that much room a single Z_FINISH call can end the stream.
  Bytes out(deflateBound(&z, static_cast<uLong>(in.size())) + 32);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

Bytes Zstd(const Bytes& in) {
  Bytes out(ZSTD_compressBound(in.size()));
  // ZSTD_compress returns a length or an error code in the same size_t, so the value is tested
  // before it is used to trim the buffer.
  const size_t n = ZSTD_compress(out.data(), out.size(), in.data(), in.size(), 3);
  EXPECT_FALSE(ZSTD_isError(n));
  out.resize(n);
  return out;
}

// Takes its bytes by value, so the caller's buffer stays whole for the next case. A keep larger
// than the buffer would pad with zeros instead of cutting.
Bytes Cut(Bytes b, size_t keep) {
  b.resize(keep);
  return b;
}

TEST(TiledData, Base64DecodesPaddedTextAndRefusesStrayCharacters) {
  // An empty optional means the text is refused. Empty text is valid and gives zero bytes, which
  // is a different result from a refusal.
  struct Case {
    const char* text;
    std::optional<std::string> bytes;
  } cases[] = {
      {"", ""},
      {"TWFu", "Man"},
      {"TWE=", "Ma"},
      {"TQ==", "M"},
      {"AQID/w==", std::string("\x01\x02\x03\xff", 4)},
      {"TW-u", std::nullopt},  // URL-safe alphabet is not Tiled's
      {"TW u", std::nullopt},  // no whitespace inside
      {"TQ=a", std::nullopt},  // data after the padding
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = DecodeBase64(c.text);
    ASSERT_EQ(got.has_value(), c.bytes.has_value());
    if (got) {
      EXPECT_EQ(*got, Of(*c.bytes));
    }
  }
}

TEST(TiledData, CompressedCellsComeBackOnlyWhenWholeAndOfTheLayersSize) {
  // Four cells of four bytes each: 1, 0x80000002, 0 and 5. The explicit length 16 is needed
  // because the literal holds zero bytes, at which a plain C string would end.
  const Bytes cells = Of(std::string("\x01\x00\x00\x00\x02\x00\x00\x80\x00\x00\x00\x00\x05\x00\x00\x00", 16));
  const Bytes zlib = Deflate(cells, 15), gzip = Deflate(cells, 31), zstd = Zstd(cells);
  struct Case {
    const char* what;
    std::optional<Bytes> got;
    bool ok;
  } cases[] = {
      {"zlib", Inflate(zlib, 16), true},
      {"gzip", Inflate(gzip, 16), true},
      {"zstd", Unzstd(zstd, 16), true},
      {"zlib cut short", Inflate(Cut(zlib, zlib.size() - 3), 16), false},
      {"gzip cut short", Inflate(Cut(gzip, gzip.size() - 6), 16), false},
      {"zstd cut short", Unzstd(Cut(zstd, zstd.size() - 2), 16), false},
      {"zlib of fewer cells", Inflate(zlib, 20), false},
      {"zlib of more cells", Inflate(zlib, 12), false},
      {"zstd of fewer cells", Unzstd(zstd, 20), false},
      {"zstd of more cells", Unzstd(zstd, 12), false},
      {"zstd read as zlib", Inflate(zstd, 16), false},
      {"zlib read as zstd", Unzstd(zlib, 16), false},
      {"no data", Inflate({}, 16), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.got.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(*c.got, cells);
    }
  }
}

TEST(TiledData, CellsAreLittleEndianWords) {
  // The lowest byte comes first, so 02 00 00 80 reads as 0x80000002.
  EXPECT_EQ(LittleEndianWords(Of(std::string("\x01\x00\x00\x00\x02\x00\x00\x80\xff\xff\xff\xff", 12))),
            (std::vector<uint32_t>{1u, 0x80000002u, 0xffffffffu}));
  // Six bytes hold one whole word; the two left over are dropped and make no cell.
  EXPECT_EQ(LittleEndianWords(Of(std::string("\x07\x00\x00\x00\x01\x02", 6))), (std::vector<uint32_t>{7u}));
}

// Tiled writes alpha first, scenes last; both read "#rrggbb" as opaque.
TEST(TiledData, HexColoursReadWithAlphaFirstOrLast) {
  using Rgba = std::array<uint8_t, 4>;
  // The same text reads differently by alpha position: "#80ff0010" is alpha 80 with colour ff0010
  // when alpha is first, and colour 80ff00 with alpha 10 when it is last. The "+1" case guards
  // against number parsers that accept a sign.
  struct Case {
    const char* text;
    HexAlpha alpha;
    std::optional<Rgba> rgba;
  } cases[] = {
      {"#80ff0010", HexAlpha::First, Rgba{0xff, 0x00, 0x10, 0x80}},
      {"#80ff0010", HexAlpha::Last, Rgba{0x80, 0xff, 0x00, 0x10}},
      {"#FFaa00", HexAlpha::First, Rgba{0xff, 0xaa, 0x00, 0xff}},
      {"#FFaa00", HexAlpha::Last, Rgba{0xff, 0xaa, 0x00, 0xff}},
      {"#ffaa0", HexAlpha::Last, std::nullopt},
      {"ffaa0011", HexAlpha::Last, std::nullopt},
      {"#ffaa0g", HexAlpha::First, std::nullopt},
      {"#+1aa00", HexAlpha::Last, std::nullopt},
      {"", HexAlpha::First, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseHexColour(c.text, c.alpha), c.rgba);
  }
}

}  // namespace
}  // namespace td
