#include "layout/symbols/qr_encoder.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

namespace vn::layout::qr {
namespace {

// Module bytes of the matrix being built.
constexpr uint8_t kFunction = 0x20;
constexpr uint8_t kFunctionDark = 0x10;
constexpr uint8_t kDataBit = 0x02;
constexpr uint8_t kMaskedBit = 0x01;

constexpr int kModeNumeric = 1, kModeAlpha = 2, kModeByte = 4, kModeKanji = 8;

// Error-correction codewords per block and number of blocks, per level
// (L, M, Q, H) and version (index 0 unused).
constexpr int8_t kEccPerBlock[4][41] = {
    {-1, 7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {-1, 13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
};
constexpr int8_t kBlockCount[4][41] = {
    {-1, 1, 1, 1,  1,  1,  2,  2,  2,  2,  4,  4,  4,  4,  4,  6,  6,  6,  6,  7, 8,
     8,  9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {-1, 1,  1,  1,  2,  2,  4,  4,  4,  5,  5,  5,  8,  9,  9,  10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {-1, 1,  1,  2,  2,  4,  4,  6,  6,  8,  8,  8,  10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {-1, 1,  1,  2,  4,  4,  4,  5,  6,  8,  8,  11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
};

// The two block groups of a version and level: B blocks of D data codewords,
// then C blocks of D + 1; every block has E error-correction codewords.
struct BlockLayout {
  int B, C, D, E;
};

struct Tables {
  std::array<uint8_t, 256> exp{};
  std::array<uint8_t, 256> log{};
  std::array<int, 41> totalCodewords{};
  std::array<std::array<int, 41>, 4> dataBits{};
  std::array<std::vector<int>, 41> alignment;      // coordinates, 6 first
  std::array<std::vector<uint8_t>, 69> generator;  // coefficients, x^e first omitted
  std::array<int8_t, 96> alphaValue{};

  Tables() {
    int x = 1;
    for (int i = 0; i < 255; ++i) {
      exp[i] = static_cast<uint8_t>(x);
      log[x] = static_cast<uint8_t>(i);
      x <<= 1;
      if (x & 0x100) x ^= 285;
    }
    exp[255] = exp[0];
    for (int v = 1; v <= 40; ++v) {
      int modules = (16 * v + 128) * v + 64;
      if (v >= 2) {
        int n = v / 7 + 2;
        modules -= (25 * n - 10) * n - 55;
        if (v >= 7) modules -= 36;
      }
      totalCodewords[v] = modules / 8;
      for (int l = 0; l < 4; ++l)
        dataBits[l][v] = (totalCodewords[v] - kEccPerBlock[l][v] * kBlockCount[l][v]) * 8;
      alignment[v].push_back(6);
      if (v >= 2) {
        int n = v / 7 + 2, size = 4 * v + 17;
        int step = v == 32 ? 26 : (v * 4 + n * 2 + 1) / (n * 2 - 2) * 2;
        for (int i = n - 2; i >= 0; --i) alignment[v].push_back(size - 7 - i * step);
      }
    }
    for (int l = 0; l < 4; ++l)
      for (int v = 1; v <= 40; ++v) {
        std::vector<uint8_t>& g = generator[kEccPerBlock[l][v]];
        if (!g.empty()) continue;
        // Product of (x - a^i) for i < e, highest coefficient (1) dropped.
        int e = kEccPerBlock[l][v];
        g.assign(e, 0);
        g[e - 1] = 1;
        uint8_t root = 1;
        for (int i = 0; i < e; ++i) {
          for (int j = 0; j < e; ++j) {
            g[j] = Mul(g[j], root);
            if (j + 1 < e) g[j] ^= g[j + 1];
          }
          root = Mul(root, 2);
        }
      }
    alphaValue.fill(-1);
    for (int c = '0'; c <= '9'; ++c) alphaValue[c] = static_cast<int8_t>(c - '0');
    for (int c = 'A'; c <= 'Z'; ++c) alphaValue[c] = static_cast<int8_t>(c - 'A' + 10);
    const char* others = " $%*+-./:";
    for (int i = 0; others[i]; ++i) alphaValue[static_cast<uint8_t>(others[i])] = static_cast<int8_t>(36 + i);
  }

  uint8_t Mul(uint8_t a, uint8_t b) const {
    if (!a || !b) return 0;
    return exp[(log[a] + log[b]) % 255];
  }

  BlockLayout Blocks(int level, int version) const {
    int blocks = kBlockCount[level][version], e = kEccPerBlock[level][version];
    int total = totalCodewords[version];
    int shortBlocks = blocks - total % blocks;
    return {shortBlocks, blocks - shortBlocks, total / blocks - e, e};
  }

  int AlphaValue(uint8_t c) const { return c < 96 ? alphaValue[c] : -1; }
};

const Tables& T() {
  static const Tables tables;
  return tables;
}

// Count-indicator widths for versions 1-9; the addition for 10-26 and 27-40.
int BaseCountBits(int mode) {
  switch (mode) {
    case kModeNumeric: return 10;
    case kModeAlpha: return 9;
    default: return 8;
  }
}

int CountBitsAddition(int mode, int version) {
  int group = version <= 9 ? 0 : version <= 26 ? 1 : 2;
  static constexpr int add[4][3] = {{0, 2, 4}, {0, 2, 4}, {0, 8, 8}, {0, 2, 4}};
  int index = mode == kModeNumeric ? 0 : mode == kModeAlpha ? 1 : mode == kModeByte ? 2 : 3;
  return add[index][group];
}

int ModeIndicator(char mode) {
  switch (mode) {
    case '0': return kModeNumeric;
    case 'A': return kModeAlpha;
    default: return kModeByte;
  }
}

// The 13-bit kanji value of a Shift-JIS pair, or -1.
int KanjiValue(uint8_t lead, uint8_t trail) {
  int c = lead << 8 | trail;
  if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return -1;
  if (c >= 0x8140 && c <= 0x9FFC)
    c -= 0x8140;
  else if (c >= 0xE040 && c <= 0xEBBF)
    c -= 0xC140;
  else
    return -1;
  return (c >> 8) * 0xC0 + (c & 0xFF);
}

bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }


// A segment list under construction, with the items that hold a character
// count and their modes (the count widths grow with the version).
struct SegmentBuilder {
  SegmentList& s;
  std::vector<int32_t> countItems, countModes;

  void Add(int32_t value, int32_t bits) {
    s.Values.push_back(value);
    s.Bits.push_back(bits);
  }

  void Clear() {
    s.Values.clear();
    s.Bits.clear();
    countItems.clear();
    countModes.clear();
  }

  void AddSegment(int32_t mode, const uint8_t* p, int32_t n) {
    Add(mode, 4);
    countItems.push_back(static_cast<int32_t>(s.Values.size()));
    countModes.push_back(mode);
    Add(mode == kModeKanji ? n / 2 : n, BaseCountBits(mode));
    const Tables& t = T();
    switch (mode) {
      case kModeNumeric:
        for (int32_t i = 0; i < n; i += 3) {
          int32_t len = std::min(3, n - i), value = 0;
          for (int32_t k = 0; k < len; ++k) value = value * 10 + (p[i + k] - '0');
          Add(value, len * 3 + 1);
        }
        break;
      case kModeAlpha:
        for (int32_t i = 0; i < n; i += 2) {
          int32_t a = std::max(0, t.AlphaValue(p[i]));
          if (i + 1 < n)
            Add(a * 45 + std::max(0, t.AlphaValue(p[i + 1])), 11);
          else
            Add(a, 6);
        }
        break;
      case kModeKanji:
        for (int32_t i = 0; i + 1 < n; i += 2) Add(KanjiValue(p[i], p[i + 1]), 13);
        break;
      default:
        for (int32_t i = 0; i < n; ++i) Add(p[i], 8);
    }
  }
};

// The data codewords: the bit string packed, then the pad codewords.
void PackCodewords(Symbol& y) {
  const SegmentList& s = y.Segments;
  y.TotalCodewords = T().totalCodewords[s.Version];
  size_t dataCount = s.CapacityBits / 8;
  y.DataCodewords.assign(dataCount, 0);
  size_t bitPos = 0;
  for (size_t i = 0; i < s.Values.size(); ++i) {
    uint32_t value = static_cast<uint32_t>(s.Values[i]);
    for (int b = s.Bits[i] - 1; b >= 0; --b, ++bitPos)
      if ((value >> b) & 1) y.DataCodewords[bitPos >> 3] |= static_cast<uint8_t>(0x80 >> (bitPos & 7));
  }
  size_t used = (bitPos + 7) / 8;
  for (size_t i = used, k = 0; i < dataCount; ++i, ++k) y.DataCodewords[i] = k % 2 ? 17 : 236;
}

void InterleaveDataCodewords(Symbol& y, int level) {
  BlockLayout bl = T().Blocks(level, y.Segments.Version);
  int blocks = bl.B + bl.C;
  y.Codewords.assign(y.TotalCodewords, 0);
  size_t src = 0;
  for (int k = 0; k < blocks; ++k) {
    for (int l = 0; l < bl.D; ++l) y.Codewords[l * blocks + k] = y.DataCodewords[src++];
    if (k >= bl.B) y.Codewords[bl.D * blocks + (k - bl.B)] = y.DataCodewords[src++];
  }
}

void AddErrorCorrection(Symbol& y, int level) {
  const Tables& t = T();
  BlockLayout bl = t.Blocks(level, y.Segments.Version);
  int blocks = bl.B + bl.C;
  const std::vector<uint8_t>& g = t.generator[bl.E];
  size_t totalData = y.DataCodewords.size(), src = 0;
  std::vector<uint8_t> rem(bl.E);
  for (int k = 0; k < blocks; ++k) {
    int len = bl.D + (k >= bl.B ? 1 : 0);
    std::fill(rem.begin(), rem.end(), 0);
    for (int i = 0; i < len; ++i) {
      uint8_t factor = y.DataCodewords[src++] ^ rem[0];
      std::copy(rem.begin() + 1, rem.end(), rem.begin());
      rem[bl.E - 1] = 0;
      if (factor) {
        int lf = t.log[factor];
        for (int j = 0; j < bl.E; ++j)
          if (g[j]) rem[j] ^= t.exp[(lf + t.log[g[j]]) % 255];
      }
    }
    for (int l = 0; l < bl.E; ++l) y.Codewords[totalData + l * blocks + k] = rem[l];
  }
}

// The matrix being built: side n, indexed [x][y], one module byte each.
using Matrix = std::vector<uint8_t>;

void PlaceFunctionPatterns(Matrix& m, int version) {
  int n = 4 * version + 17;
  auto set = [&](int x, int y, bool dark) { m[x * n + y] = dark ? kFunction | kFunctionDark : kFunction; };
  static constexpr uint8_t finder[7] = {127, 65, 93, 93, 93, 65, 127};
  static constexpr uint8_t align[5] = {31, 17, 21, 17, 31};
  const int corners[3][2] = {{0, 0}, {n - 7, 0}, {0, n - 7}};
  for (const auto& c : corners) {
    for (int dy = -1; dy <= 7; ++dy)
      for (int dx = -1; dx <= 7; ++dx) {
        int x = c[0] + dx, y = c[1] + dy;
        if (x < 0 || y < 0 || x >= n || y >= n) continue;
        bool dark = dx >= 0 && dy >= 0 && dx < 7 && dy < 7 && ((finder[dy] >> (6 - dx)) & 1);
        set(x, y, dark);
      }
  }
  // Format areas, light until the format information is written.
  for (int i = 0; i <= 8; ++i) {
    set(8, i, false);
    set(i, 8, false);
  }
  for (int i = 0; i < 8; ++i) {
    set(n - 1 - i, 8, false);
    set(8, n - 1 - i, false);
  }
  if (version >= 7) {
    int rem = version;
    for (int i = 0; i < 12; ++i) rem = (rem << 1) ^ ((rem >> 11) * 0x1F25);
    int bits = version << 12 | rem;
    for (int i = 0; i < 18; ++i) {
      bool dark = (bits >> i) & 1;
      set(n - 11 + i % 3, i / 3, dark);
      set(i / 3, n - 11 + i % 3, dark);
    }
  }
  const std::vector<int>& pos = T().alignment[version];
  if (version >= 2)
    for (int cy : pos)
      for (int cx : pos) {
        if (m[cx * n + cy] & kFunction) continue;
        for (int dy = 0; dy < 5; ++dy)
          for (int dx = 0; dx < 5; ++dx) set(cx - 2 + dx, cy - 2 + dy, (align[dy] >> (4 - dx)) & 1);
      }
  for (int i = 8; i <= n - 9; ++i) {
    set(i, 6, i % 2 == 0);
    set(6, i, i % 2 == 0);
  }
}

void PlaceCodewords(Matrix& m, int version, const std::vector<uint8_t>& codewords) {
  int n = 4 * version + 17;
  size_t bitCount = codewords.size() * 8, i = 0;
  for (int right = n - 1; right >= 1; right -= 2) {
    if (right == 6) right = 5;
    bool upward = ((right + 1) & 2) == 0;
    for (int vert = 0; vert < n; ++vert) {
      int y = upward ? n - 1 - vert : vert;
      for (int j = 0; j < 2; ++j) {
        int x = right - j;
        uint8_t& cell = m[x * n + y];
        if (cell & kFunction) continue;
        if (i < bitCount && ((codewords[i >> 3] >> (7 - (i & 7))) & 1)) cell |= kDataBit;
        ++i;
      }
    }
  }
}

bool MaskCondition(int mask, int i, int j) {
  switch (mask) {
    case 0: return (i + j) % 2 == 0;
    case 1: return i % 2 == 0;
    case 2: return j % 3 == 0;
    case 3: return (i + j) % 3 == 0;
    case 4: return (i / 2 + j / 3) % 2 == 0;
    case 5: return (i * j) % 2 + (i * j) % 3 == 0;
    case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default: return ((i * j) % 3 + (i + j) % 2) % 2 == 0;
  }
}

// A line of at most 177 modules as bits, module i at bit i % 64 of word i / 64.
using LineBits = std::array<uint64_t, 3>;

// The line moved towards bit 0 by k (1 to 63) modules.
LineBits ShiftDown(const LineBits& w, int k) {
  return {(w[0] >> k) | (w[1] << (64 - k)), (w[1] >> k) | (w[2] << (64 - k)), w[2] >> k};
}

int32_t PackedLinePenalty(const LineBits& x, int32_t count) {
  // Runs: a set bit i of t ends a run at module i.
  LineBits s1 = ShiftDown(x, 1), t;
  for (int k = 0; k < 3; ++k) t[k] = x[k] ^ s1[k];
  int last = count - 1;  // module last ends the final run
  t[last / 64] |= uint64_t{1} << (last % 64);
  int32_t penalty = 0, previousEnd = -1;
  for (int k = 0; k < 3; ++k)
    for (uint64_t bits = t[k]; bits; bits &= bits - 1) {
      int end = k * 64 + __builtin_ctzll(bits);
      if (end > last) break;
      int run = end - previousEnd;
      penalty += run >= 6 ? run - 2 : 0;
      previousEnd = end;
    }
  // dark light dark dark dark light dark (the same read either way).
  LineBits s2 = ShiftDown(x, 2), s3 = ShiftDown(x, 3), s4 = ShiftDown(x, 4), s5 = ShiftDown(x, 5),
           s6 = ShiftDown(x, 6);
  int32_t finders = 0;
  for (int k = 0; k < 3; ++k)
    finders += __builtin_popcountll(x[k] & ~s1[k] & s2[k] & s3[k] & s4[k] & ~s5[k] & s6[k]);
  return penalty + 40 * finders;
}


void ApplyMask(Matrix& m, int version, int32_t maskNo) {
  int n = 4 * version + 17;
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) {
      uint8_t& cell = m[x * n + y];
      if (cell & kFunction) continue;
      bool bit = (cell & kDataBit) != 0;
      if (MaskCondition(maskNo, y, x)) bit = !bit;
      cell = static_cast<uint8_t>((cell & ~kMaskedBit) | (bit ? kMaskedBit : 0));
    }
}

// The mask patterns as packed lines of the largest symbol: rows (bit x of
// row y) and columns (bit y of column x); a smaller symbol uses their start.
struct MaskLines {
  LineBits Rows[8][177], Columns[8][177];
};

const MaskLines& Masks() {
  static const MaskLines* lines = [] {
    auto* t = new MaskLines{};
    for (int mask = 0; mask < 8; ++mask)
      for (int y = 0; y < 177; ++y)
        for (int x = 0; x < 177; ++x)
          if (MaskCondition(mask, y, x)) {
            t->Rows[mask][y][x >> 6] |= uint64_t{1} << (x & 63);
            t->Columns[mask][x][y >> 6] |= uint64_t{1} << (y & 63);
          }
    return t;
  }();
  return *lines;
}

void SetBit(LineBits& line, int i) { line[i >> 6] |= uint64_t{1} << (i & 63); }

int32_t CountBits(const LineBits& line) {
  return __builtin_popcountll(line[0]) + __builtin_popcountll(line[1]) + __builtin_popcountll(line[2]);
}

// The 2x2 and balance scores of the masked rows (function modules light).
int32_t BlockAndBalancePenalty(const std::vector<LineBits>& rows, int32_t n, int32_t dataModules) {
  // Bits 0 .. n - 2: the left columns of the 2x2 blocks.
  LineBits valid{};
  for (int k = 0; k < 3; ++k) {
    const int from = k * 64, bits = std::clamp(n - 1 - from, 0, 64);
    valid[k] = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
  }
  int32_t blocks = 0, darkData = 0;
  for (int y = 0; y < n; ++y) darkData += CountBits(rows[y]);
  for (int y = 0; y + 1 < n; ++y) {
    const LineBits& a = rows[y];
    const LineBits& b = rows[y + 1];
    const LineBits sa = ShiftDown(a, 1), sb = ShiftDown(b, 1);
    for (int k = 0; k < 3; ++k) {
      const uint64_t dark = a[k] & b[k] & sa[k] & sb[k], light = ~(a[k] | b[k] | sa[k] | sb[k]);
      blocks += __builtin_popcountll((dark | light) & valid[k]);
    }
  }
  int32_t penalty = 3 * blocks;
  if (dataModules > 0) penalty += 10 * (std::abs(50 - 100 * darkData / dataModules) / 5);
  return penalty;
}


// The mask with the lowest penalty, the first of equals.
int32_t ChooseMask(const Matrix& m, int version) {
  const int n = 4 * version + 17;
  const MaskLines& masks = Masks();
  // Data bits and data flags by row and by column; function modules read light.
  std::vector<LineBits> rowBits(n), rowData(n), colBits(n), colData(n), rows(n), columns(n);
  int32_t dataModules = 0;
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) {
      const uint8_t cell = m[x * n + y];
      if (cell & kFunction) continue;
      ++dataModules;
      SetBit(rowData[y], x);
      SetBit(colData[x], y);
      if (cell & kDataBit) {
        SetBit(rowBits[y], x);
        SetBit(colBits[x], y);
      }
    }
  int32_t chosen = 0, best = 0;
  for (int mask = 0; mask < 8; ++mask) {
    for (int a = 0; a < n; ++a)
      for (int k = 0; k < 3; ++k) {
        rows[a][k] = (rowBits[a][k] ^ masks.Rows[mask][a][k]) & rowData[a][k];
        columns[a][k] = (colBits[a][k] ^ masks.Columns[mask][a][k]) & colData[a][k];
      }
    int32_t penalty = BlockAndBalancePenalty(rows, n, dataModules);
    for (int a = 0; a < n; ++a) penalty += PackedLinePenalty(rows[a], n) + PackedLinePenalty(columns[a], n);
    if (mask == 0 || penalty < best) {
      best = penalty;
      chosen = mask;
    }
  }
  return chosen;
}

void PlaceFormatInfo(Matrix& m, int version, int level, int32_t maskNo) {
  int n = 4 * version + 17;
  static constexpr int levelBits[4] = {1, 0, 3, 2};
  int data = levelBits[level] << 3 | maskNo;
  int rem = data;
  for (int i = 0; i < 10; ++i) rem = (rem << 1) ^ ((rem >> 9) * 0x537);
  int bits = (data << 10 | rem) ^ 0x5412;
  auto set = [&](int x, int y, bool dark) { m[x * n + y] = dark ? kFunction | kFunctionDark : kFunction; };
  auto bit = [bits](int i) { return ((bits >> i) & 1) != 0; };
  for (int i = 0; i <= 5; ++i) set(8, i, bit(i));
  set(8, 7, bit(6));
  set(8, 8, bit(7));
  set(7, 8, bit(8));
  for (int i = 9; i < 15; ++i) set(14 - i, 8, bit(i));
  for (int i = 0; i < 8; ++i) set(n - 1 - i, 8, bit(i));
  for (int i = 8; i < 15; ++i) set(8, n - 15 + i, bit(i));
  set(8, n - 8, true);
}

void BuildSymbol(Symbol& y, int level, const Options& o) {
  const int version = y.Segments.Version, n = 4 * version + 17;
  Matrix m(static_cast<size_t>(n) * n, 0);
  PlaceFunctionPatterns(m, version);
  PlaceCodewords(m, version, y.Codewords);
  y.MaskNo = o.AutoMask ? ChooseMask(m, version) : o.MaskNo;
  ApplyMask(m, version, y.MaskNo);
  PlaceFormatInfo(m, version, level, y.MaskNo);

  y.ModuleCount = n;
  y.Modules.assign(static_cast<size_t>(n) * n, 0);
  for (int r = 0; r < n; ++r)
    for (int x = 0; x < n; ++x) y.Modules[r * n + x] = (m[x * n + r] & (kMaskedBit | kFunctionDark)) ? 1 : 0;
}

}  // namespace

int32_t LevelIndex(char level) {
  switch (level) {
    case 'L': return 0;
    case 'Q': return 2;
    case 'H': return 3;
    default: return 1;
  }
}

char DetectEncodeMode(const uint8_t* data, size_t count) {
  if (count == 0) return '8';
  char mode = '0';
  for (size_t i = 0; i < count; ++i) {
    uint8_t c = data[i];
    if (c >= '0' && c <= '9') continue;
    if (T().AlphaValue(c) < 0) return '8';
    mode = 'A';
  }
  return mode;
}

SegmentList BuildSegments(const uint8_t* p, size_t count, const Options& o) {
  SegmentList s;
  s.Version = o.Version;
  const int level = LevelIndex(o.ErrorCorrectLevel);
  const Tables& t = T();
  if (count > static_cast<size_t>(kMaxCharacters)) {
    // No mode packs this much into any symbol; spare the segment lists.
    if (o.AutoVersion) s.Version = 40;
    s.CapacityBits = t.dataBits[level][s.Version];
    s.TotalBits = INT32_MAX;
    s.Fits = false;
    return s;
  }
  const auto n = static_cast<int32_t>(count);
  char mode = o.EncodeMode;
  // Numeric mode only holds digits; anything else goes in the detected mode.
  if (mode == '0' && !std::all_of(p, p + n, [](uint8_t c) { return c >= '0' && c <= '9'; }))
    mode = DetectEncodeMode(p, count);

  SegmentBuilder b{s, {}, {}};
  bool kanji = false;
  if (o.KanjiMode) {
    // Alternate byte and kanji segments over the Shift-JIS characters.
    int32_t start = 0, i = 0;
    bool inKanji = false;
    while (i < n) {
      bool pair = i + 1 < n && IsLeadByte(p[i]);
      bool isKanji = pair && KanjiValue(p[i], p[i + 1]) >= 0;
      if (isKanji != inKanji && i > start) {
        b.AddSegment(inKanji ? kModeKanji : kModeByte, p + start, i - start);
        start = i;
      }
      inKanji = isKanji;
      kanji = kanji || isKanji;
      i += pair ? 2 : 1;
    }
    if (kanji)
      b.AddSegment(inKanji ? kModeKanji : kModeByte, p + start, n - start);
    else
      b.Clear();
  }
  if (!kanji) b.AddSegment(ModeIndicator(mode), p, n);

  int64_t bits = 0;
  for (int32_t w : s.Bits) bits += w;
  auto addition = [&b](int v) {
    int32_t sum = 0;
    for (int32_t m : b.countModes) sum += CountBitsAddition(m, v);
    return sum;
  };
  if (o.AutoVersion) {
    int v = 1;
    while (v <= 40 && t.dataBits[level][v] < bits + addition(v)) ++v;
    if (v > 40) {
      v = 40;
      s.Fits = false;
    }
    s.Version = v;
  }
  s.CapacityBits = t.dataBits[level][s.Version];
  for (size_t k = 0; k < b.countItems.size(); ++k)
    s.Bits[b.countItems[k]] += CountBitsAddition(b.countModes[k], s.Version);
  bits += addition(s.Version);
  if (bits > s.CapacityBits) s.Fits = false;
  s.TotalBits = static_cast<int32_t>(std::min<int64_t>(bits, INT32_MAX));
  return s;
}

Symbol Encode(const uint8_t* data, size_t count, const Options& o) {
  Symbol y;
  y.Segments = BuildSegments(data, count, o);
  SegmentList& s = y.Segments;
  if (!s.Fits) return y;
  s.Values.push_back(0);
  s.Bits.push_back(std::min(4, s.CapacityBits - s.TotalBits));  // the terminator
  const int level = LevelIndex(o.ErrorCorrectLevel);
  PackCodewords(y);
  InterleaveDataCodewords(y, level);
  AddErrorCorrection(y, level);
  BuildSymbol(y, level, o);
  return y;
}

int32_t LinePenalty(const uint8_t* line, int32_t count) {
  if (count <= 0 || count > 177) return 0;
  LineBits bits{};
  for (int32_t i = 0; i < count; ++i) bits[i >> 6] |= uint64_t{line[i] != 0} << (i & 63);
  return PackedLinePenalty(bits, count);
}

}  // namespace vn::layout::qr
