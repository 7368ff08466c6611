#pragma once
// QR Code (Model 2) symbols from bytes: versions 1 to 40, levels L/M/Q/H,
// numeric, alphanumeric and byte modes, optionally kanji segments for
// Shift-JIS text. Pure computation: bytes and options in, modules out.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vn::layout::qr {

// The numeric capacity of version 40-L, the most characters of any symbol.
constexpr int32_t kMaxCharacters = 7089;

struct Options {
  // '0' numeric, 'A' alphanumeric, '8' byte; numeric data that holds anything
  // but digits goes in the mode DetectEncodeMode finds.
  char EncodeMode = '8';
  // 'L', 'M', 'Q' or 'H'; anything else reads as 'M'.
  char ErrorCorrectLevel = 'M';
  // Without AutoVersion the symbol has this version, 1 to 40.
  int32_t Version = 1;
  bool AutoVersion = true;
  // Without AutoMask the symbol has this mask, 0 to 7.
  int32_t MaskNo = 0;
  bool AutoMask = true;
  // Runs of Shift-JIS double-byte characters go into kanji segments.
  bool KanjiMode = false;
};

// The bit string of the data as (value, bit count) pairs, most significant
// bit first, and the version chosen for it.
struct SegmentList {
  std::vector<int32_t> Values, Bits;
  int32_t TotalBits = 0;
  int32_t CapacityBits = 0;
  int32_t Version = 1;
  // False when the data does not fit the largest (or the fixed) version.
  bool Fits = true;
};

struct Symbol {
  // The segments with the terminator; the rest is empty when they do not fit.
  SegmentList Segments;
  int32_t TotalCodewords = 0;
  std::vector<uint8_t> DataCodewords;
  std::vector<uint8_t> Codewords;
  int32_t MaskNo = 0;
  // Side in modules (0 when the data does not fit); row by row, dark as 1.
  int32_t ModuleCount = 0;
  std::vector<uint8_t> Modules;
};

// 0 for L, 1 for M, 2 for Q, 3 for H; anything else 1.
int32_t LevelIndex(char level);
// '8' for empty data; '0' when every byte is a digit; 'A' when every byte has
// an alphanumeric value; '8' otherwise.
char DetectEncodeMode(const uint8_t* data, size_t count);
SegmentList BuildSegments(const uint8_t* data, size_t count, const Options& options);
Symbol Encode(const uint8_t* data, size_t count, const Options& options);

// The score of one line of modules (1 = dark): every run of six or more adds
// its length less two, every dark-light-dark-dark-dark-light-dark adds 40.
// Lines longer than a symbol's 177 modules score 0.
int32_t LinePenalty(const uint8_t* line, int32_t count);

}  // namespace vn::layout::qr
