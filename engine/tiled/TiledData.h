#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace td {

// The encodings Tiled stores a tile layer's cells in. Each gives nothing for damaged input.

// Standard Base64 ("A-Za-z0-9+/"), '=' padding only at the end.
std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text);
// zlib or gzip data (told apart by their headers) that inflates to exactly `expected` bytes.
std::optional<std::vector<uint8_t>> Inflate(const std::vector<uint8_t>& in, size_t expected);
// A zstd frame that decompresses to exactly `expected` bytes.
std::optional<std::vector<uint8_t>> Unzstd(const std::vector<uint8_t>& in, size_t expected);
// Little-endian 32-bit words, four bytes each (a trailing part word is left out).
std::vector<uint32_t> LittleEndianWords(const std::vector<uint8_t>& bytes);

}  // namespace td
