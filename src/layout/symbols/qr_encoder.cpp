#include "layout/symbols/qr_encoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/gdi/canvas.h"

namespace {

// Module bytes of the matrix being built.
constexpr uint8_t kFunction = 0x20;
constexpr uint8_t kFunctionDark = 0x10;
constexpr uint8_t kDataBit = 0x02;
constexpr uint8_t kMaskedBit = 0x01;

// The numeric capacity of version 40-L, the most characters of any symbol.
constexpr int kMaxCharacters = 7089;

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

int LevelIndexOf(char level) {
  switch (level) {
    case 'L': return 0;
    case 'Q': return 2;
    case 'H': return 3;
    default: return 1;
  }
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

}  // namespace

TQRCode::TQRCode() { FBitmap.SetPixelFormat(pf24bit); }

TQRCode::~TQRCode() = default;

void TQRCode::SetData(TStream& source) {
  FData.Clear();
  source.SetPosition(0);
  FData.CopyFrom(source, 0);
  FData.SetPosition(0);
  FChanged = true;
}

char TQRCode::EncodeMode() {
  if (FAutoEncodeMode) FEncodeMode = DetectEncodeMode();
  return FEncodeMode;
}

void TQRCode::SetEncodeMode(char value) {
  if (value == '0' || value == 'A' || value == '8') Store(FEncodeMode, value);
}

void TQRCode::SetAutoEncodeMode(bool value) { Store(FAutoEncodeMode, value); }

void TQRCode::SetErrorCorrectLevel(char value) {
  if (value == 'L' || value == 'M' || value == 'Q' || value == 'H') Store(FErrorCorrectLevel, value);
}

int32_t TQRCode::Version() {
  if (FAutoVersion) {
    int32_t totalBits, capacityBits;
    BuildSegments(totalBits, capacityBits);
  }
  return FVersion;
}

void TQRCode::SetVersion(int32_t value) {
  if (value >= 1 && value <= 40) Store(FVersion, value);
}

void TQRCode::SetAutoVersion(bool value) { Store(FAutoVersion, value); }

void TQRCode::SetMaskNo(int32_t value) {
  if (value >= 0 && value <= 7) Store(FMaskNo, value);
}

void TQRCode::SetAutoMask(bool value) { Store(FAutoMask, value); }

void TQRCode::SetMergin(int32_t value) {
  if (value >= 0) Store(FMergin, value);
}

void TQRCode::SetKanjiMode(bool value) { Store(FKanjiMode, value); }

void TQRCode::Update() {
  if (!FChanged) return;
  Encode();
  FChanged = false;
}

void TQRCode::Draw(TCanvas& canvas, const TRect& rect) {
  Update();
  if (!FFits || FBitmap.Empty()) return;
  canvas.Lock();
  FBitmap.Canvas().Lock();
  try {
    canvas.StretchDraw(rect, &FBitmap);
  } catch (...) {
    FBitmap.Canvas().Unlock();
    canvas.Unlock();
    throw;
  }
  FBitmap.Canvas().Unlock();
  canvas.Unlock();
}

void TQRCode::AssignTo(TPersistent* dest) const {
  auto* d = dynamic_cast<TQRCode*>(dest);
  if (!d) {
    TPersistent::AssignTo(dest);
    return;
  }
  auto& data = const_cast<TMemoryStream&>(FData);  // Size() is not const
  d->FData.Clear();
  if (data.Size() > 0) d->FData.WriteBuffer(data.Memory(), static_cast<int32_t>(data.Size()));
  d->FData.SetPosition(0);
  d->FBitmap.Assign(&FBitmap);
  d->FErrorCorrectLevel = FErrorCorrectLevel;
  d->FEncodeMode = FEncodeMode;
  d->FAutoEncodeMode = FAutoEncodeMode;
  d->FAutoVersion = FAutoVersion;
  d->FAutoMask = FAutoMask;
  d->FMergin = FMergin;
  d->FVersion = FVersion;
  d->FMaskNo = FMaskNo;
  d->FKanjiMode = FKanjiMode;
  d->FChanged = FChanged;
  d->FFits = FFits;
  d->FModuleCount = FModuleCount;
  d->FModules = FModules;
}

char TQRCode::DetectEncodeMode() {
  const auto* p = static_cast<const uint8_t*>(FData.Memory());
  int64_t n = FData.Size();
  if (n == 0) return '8';
  char mode = '0';
  for (int64_t i = 0; i < n; ++i) {
    uint8_t c = p[i];
    if (c >= '0' && c <= '9') continue;
    if (T().AlphaValue(c) < 0) return '8';
    mode = 'A';
  }
  return mode;
}

void TQRCode::AddSegment(int32_t mode, const uint8_t* p, int32_t n) {
  auto add = [this](int32_t value, int32_t bits) {
    FSegmentValues.push_back(value);
    FSegmentBits.push_back(bits);
  };
  add(mode, 4);
  FCountItems.push_back(static_cast<int32_t>(FSegmentValues.size()));
  FCountModes.push_back(mode);
  add(mode == kModeKanji ? n / 2 : n, BaseCountBits(mode));
  const Tables& t = T();
  switch (mode) {
    case kModeNumeric:
      for (int32_t i = 0; i < n; i += 3) {
        int32_t len = std::min(3, n - i), value = 0;
        for (int32_t k = 0; k < len; ++k) value = value * 10 + (p[i + k] - '0');
        add(value, len * 3 + 1);
      }
      break;
    case kModeAlpha:
      for (int32_t i = 0; i < n; i += 2) {
        int32_t a = std::max(0, t.AlphaValue(p[i]));
        if (i + 1 < n)
          add(a * 45 + std::max(0, t.AlphaValue(p[i + 1])), 11);
        else
          add(a, 6);
      }
      break;
    case kModeKanji:
      for (int32_t i = 0; i + 1 < n; i += 2) add(KanjiValue(p[i], p[i + 1]), 13);
      break;
    default:
      for (int32_t i = 0; i < n; ++i) add(p[i], 8);
  }
}

bool TQRCode::BuildSegments(int32_t& totalBits, int32_t& capacityBits) {
  FSegmentValues.clear();
  FSegmentBits.clear();
  FCountItems.clear();
  FCountModes.clear();
  FLevelIndex = LevelIndexOf(FErrorCorrectLevel);
  const Tables& t = T();
  if (FData.Size() > kMaxCharacters) {
    // No mode packs this much into any symbol; spare the segment lists.
    if (FAutoVersion) FVersion = 40;
    capacityBits = t.dataBits[FLevelIndex][FVersion];
    totalBits = INT32_MAX;
    return false;
  }
  const auto* p = static_cast<const uint8_t*>(FData.Memory());
  auto n = static_cast<int32_t>(FData.Size());
  char mode = EncodeMode();
  // Numeric mode only holds digits; anything else goes in the detected mode.
  if (mode == '0' && !std::all_of(p, p + n, [](uint8_t c) { return c >= '0' && c <= '9'; }))
    mode = DetectEncodeMode();

  bool kanji = false;
  if (FKanjiMode) {
    // Alternate byte and kanji segments over the Shift-JIS characters.
    int32_t start = 0, i = 0;
    bool inKanji = false;
    while (i < n) {
      bool pair = i + 1 < n && IsLeadByte(p[i]);
      bool isKanji = pair && KanjiValue(p[i], p[i + 1]) >= 0;
      if (isKanji != inKanji && i > start) {
        AddSegment(inKanji ? kModeKanji : kModeByte, p + start, i - start);
        start = i;
      }
      inKanji = isKanji;
      kanji = kanji || isKanji;
      i += pair ? 2 : 1;
    }
    if (kanji) {
      AddSegment(inKanji ? kModeKanji : kModeByte, p + start, n - start);
    } else {
      FSegmentValues.clear();
      FSegmentBits.clear();
      FCountItems.clear();
      FCountModes.clear();
    }
  }
  if (!kanji) AddSegment(ModeIndicator(mode), p, n);

  int64_t bits = 0;
  for (int32_t b : FSegmentBits) bits += b;
  auto addition = [this](int v) {
    int32_t sum = 0;
    for (int32_t m : FCountModes) sum += CountBitsAddition(m, v);
    return sum;
  };
  bool fits = true;
  if (FAutoVersion) {
    int v = 1;
    while (v <= 40 && t.dataBits[FLevelIndex][v] < bits + addition(v)) ++v;
    if (v > 40) {
      v = 40;
      fits = false;
    }
    FVersion = v;
  }
  capacityBits = t.dataBits[FLevelIndex][FVersion];
  for (size_t k = 0; k < FCountItems.size(); ++k)
    FSegmentBits[FCountItems[k]] += CountBitsAddition(FCountModes[k], FVersion);
  bits += addition(FVersion);
  if (bits > capacityBits) fits = false;
  totalBits = static_cast<int32_t>(std::min<int64_t>(bits, INT32_MAX));
  return fits;
}

void TQRCode::Encode() {
  FFits = BuildSegments(FTotalBits, FCapacityBits);
  if (!FFits) {
    // Nothing is drawn for data that does not fit.
    FTotalCodewords = 0;
    FDataCodewords.clear();
    FCodewords.clear();
    FModuleCount = 0;
    FModules.clear();
    FBitmap.SetSize(0, 0);
    return;
  }
  int32_t terminator = std::min(4, FCapacityBits - FTotalBits);
  FSegmentValues.push_back(0);
  FSegmentBits.push_back(terminator);
  PackCodewords();
  FLevelIndex = LevelIndexOf(FErrorCorrectLevel);
  InterleaveDataCodewords();
  AddErrorCorrection();
  BuildSymbol();
}

void TQRCode::PackCodewords() {
  FTotalCodewords = T().totalCodewords[FVersion];
  size_t dataCount = FCapacityBits / 8;
  FDataCodewords.assign(dataCount, 0);
  size_t bitPos = 0;
  for (size_t i = 0; i < FSegmentValues.size(); ++i) {
    uint32_t value = static_cast<uint32_t>(FSegmentValues[i]);
    for (int b = FSegmentBits[i] - 1; b >= 0; --b, ++bitPos)
      if ((value >> b) & 1) FDataCodewords[bitPos >> 3] |= static_cast<uint8_t>(0x80 >> (bitPos & 7));
  }
  size_t used = (bitPos + 7) / 8;
  for (size_t i = used, k = 0; i < dataCount; ++i, ++k) FDataCodewords[i] = k % 2 ? 17 : 236;
}

void TQRCode::InterleaveDataCodewords() {
  BlockLayout bl = T().Blocks(FLevelIndex, FVersion);
  int blocks = bl.B + bl.C;
  FCodewords.assign(FTotalCodewords, 0);
  size_t src = 0;
  for (int k = 0; k < blocks; ++k) {
    for (int l = 0; l < bl.D; ++l) FCodewords[l * blocks + k] = FDataCodewords[src++];
    if (k >= bl.B) FCodewords[bl.D * blocks + (k - bl.B)] = FDataCodewords[src++];
  }
}

void TQRCode::AddErrorCorrection() {
  const Tables& t = T();
  BlockLayout bl = T().Blocks(FLevelIndex, FVersion);
  int blocks = bl.B + bl.C;
  const std::vector<uint8_t>& g = t.generator[bl.E];
  size_t totalData = FDataCodewords.size(), src = 0;
  std::vector<uint8_t> rem(bl.E);
  for (int k = 0; k < blocks; ++k) {
    int len = bl.D + (k >= bl.B ? 1 : 0);
    std::fill(rem.begin(), rem.end(), 0);
    for (int i = 0; i < len; ++i) {
      uint8_t factor = FDataCodewords[src++] ^ rem[0];
      std::copy(rem.begin() + 1, rem.end(), rem.begin());
      rem[bl.E - 1] = 0;
      if (factor) {
        int lf = t.log[factor];
        for (int j = 0; j < bl.E; ++j)
          if (g[j]) rem[j] ^= t.exp[(lf + t.log[g[j]]) % 255];
      }
    }
    for (int l = 0; l < bl.E; ++l) FCodewords[totalData + l * blocks + k] = rem[l];
  }
}

void TQRCode::BuildSymbol() {
  int n = 4 * FVersion + 17;
  std::vector<uint8_t> m(static_cast<size_t>(n) * n, 0);
  PlaceFunctionPatterns(m);
  PlaceCodewords(m);
  if (FAutoMask) ChooseMask(m);
  ApplyMask(m, FMaskNo);
  PlaceFormatInfo(m);

  FModuleCount = n;
  FModules.assign(static_cast<size_t>(n) * n, 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) FModules[y * n + x] = (m[x * n + y] & (kMaskedBit | kFunctionDark)) ? 1 : 0;

  int side = n + 2 * FMergin;
  FBitmap.SetPixelFormat(pf24bit);
  // Every pixel is written below: the old picture need not be carried over.
  if (FBitmap.Width() != side || FBitmap.Height() != side) FBitmap.SetSize(0, 0);
  FBitmap.SetSize(side, side);
  for (int y = 0; y < side; ++y) {
    uint8_t* row = FBitmap.ScanLine(y);
    std::fill(row, row + 3 * side, 0xFF);
    int my = y - FMergin;
    if (my < 0 || my >= n) continue;
    for (int x = 0; x < n; ++x)
      if (FModules[my * n + x]) std::fill(row + 3 * (x + FMergin), row + 3 * (x + FMergin) + 3, 0);
  }
}

void TQRCode::PlaceFunctionPatterns(std::vector<uint8_t>& m) {
  int n = 4 * FVersion + 17;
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
  if (FVersion >= 7) {
    int rem = FVersion;
    for (int i = 0; i < 12; ++i) rem = (rem << 1) ^ ((rem >> 11) * 0x1F25);
    int bits = FVersion << 12 | rem;
    for (int i = 0; i < 18; ++i) {
      bool dark = (bits >> i) & 1;
      set(n - 11 + i % 3, i / 3, dark);
      set(i / 3, n - 11 + i % 3, dark);
    }
  }
  const std::vector<int>& pos = T().alignment[FVersion];
  if (FVersion >= 2)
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

void TQRCode::PlaceCodewords(std::vector<uint8_t>& m) {
  int n = 4 * FVersion + 17;
  size_t bitCount = FCodewords.size() * 8, i = 0;
  for (int right = n - 1; right >= 1; right -= 2) {
    if (right == 6) right = 5;
    bool upward = ((right + 1) & 2) == 0;
    for (int vert = 0; vert < n; ++vert) {
      int y = upward ? n - 1 - vert : vert;
      for (int j = 0; j < 2; ++j) {
        int x = right - j;
        uint8_t& cell = m[x * n + y];
        if (cell & kFunction) continue;
        if (i < bitCount && ((FCodewords[i >> 3] >> (7 - (i & 7))) & 1)) cell |= kDataBit;
        ++i;
      }
    }
  }
}

namespace {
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
}  // namespace

void TQRCode::ApplyMask(std::vector<uint8_t>& m, int32_t maskNo) {
  int n = 4 * FVersion + 17;
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) {
      uint8_t& cell = m[x * n + y];
      if (cell & kFunction) continue;
      bool bit = (cell & kDataBit) != 0;
      if (MaskCondition(maskNo, y, x)) bit = !bit;
      cell = static_cast<uint8_t>((cell & ~kMaskedBit) | (bit ? kMaskedBit : 0));
    }
}

namespace {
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
}  // namespace

void TQRCode::ChooseMask(std::vector<uint8_t>& m) {
  const int n = 4 * FVersion + 17;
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
  FMaskNo = 0;
  int32_t best = 0;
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
      FMaskNo = mask;
    }
  }
}

void TQRCode::PlaceFormatInfo(std::vector<uint8_t>& m) {
  int n = 4 * FVersion + 17;
  static constexpr int levelBits[4] = {1, 0, 3, 2};
  int data = levelBits[FLevelIndex] << 3 | FMaskNo;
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

int32_t vn::qr::LinePenalty(const uint8_t* line, int32_t count) {
  if (count <= 0 || count > 177) return 0;
  LineBits bits{};
  for (int32_t i = 0; i < count; ++i) bits[i >> 6] |= uint64_t{line[i] != 0} << (i & 63);
  return PackedLinePenalty(bits, count);
}
