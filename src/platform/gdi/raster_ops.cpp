#include "platform/gdi/raster_ops.h"

namespace vn {

uint32_t DeviceValue(const Dib& dib, COLORREF color) {
  if ((color & 0xFF000000u) == 0x01000000u && dib.BitCount() <= 8) return (color & 0xFFFF) & dib.ValueMask();
  return dib.ColorToValue(color & 0xFFFFFF);
}

BrushSampler::BrushSampler(const Dib& target, const HBRUSH& brush, const DcState& state, bool alwaysOpaque)
    : FBrush(brush.get()), FOrg(state.BrushOrg) {
  if (!FBrush || FBrush->Style == BS_NULL) {
    FEmpty = true;
    return;
  }
  FOpaque = alwaysOpaque || state.BkMode == OPAQUE;
  FFore = DeviceValue(target, FBrush->Color);
  FBack = DeviceValue(target, state.BkColor);
  FText = DeviceValue(target, state.TextColor);
  if (FBrush->Style == BS_PATTERN && FBrush->Pattern) {
    const Dib& p = *FBrush->Pattern;
    FPatW = p.Width();
    FPatH = p.Height();
    FPattern.resize(std::size_t(FPatW) * FPatH);
    for (int y = 0; y < FPatH; ++y)
      for (int x = 0; x < FPatW; ++x) {
        // A mono pattern draws in the text (0) and background (1) colours.
        const uint32_t v = p.Pixel(x, y);
        FPattern[std::size_t(y) * FPatW + x] = p.BitCount() == 1 ? (v ? FBack : FText)
                                                                 : DeviceValue(target, p.ValueToColor(v));
      }
  }
}

bool BrushSampler::At(int x, int y, uint32_t& value) const {
  if (FEmpty) return false;
  switch (FBrush->Style) {
    case BS_HATCHED: {
      const int px = (x - FOrg.X) & 7, py = (y - FOrg.Y) & 7;
      if ((HatchRow(FBrush->Hatch, py) >> (7 - px)) & 1) {
        value = FFore;
        return true;
      }
      value = FBack;
      return FOpaque;
    }
    case BS_PATTERN: {
      if (FPattern.empty()) return false;
      int px = (x - FOrg.X) % FPatW, py = (y - FOrg.Y) % FPatH;
      if (px < 0) px += FPatW;
      if (py < 0) py += FPatH;
      value = FPattern[std::size_t(py) * FPatW + px];
      return true;
    }
    default: value = FFore; return true;
  }
}

uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  switch (code) {
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
    case 0xCC: return s;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x33: return ~s;
    case 0xBB: return ~s | d;
    case 0xF0: return p;
    case 0x55: return ~d;
    case 0x5A: return p ^ d;
    case 0xE2: return ((p ^ d) & s) ^ d;
    default: {
      uint32_t r = 0;
      for (int i = 0; i < 8; ++i)
        if ((code >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
      return r;
    }
  }
}

uint32_t Rop2(int mode, uint32_t p, uint32_t d) {
  switch (mode) {
    case R2_COPYPEN: return p;
    case R2_NOP: return d;
    case R2_NOT: return ~d;
    case R2_XORPEN: return p ^ d;
    default: {
      const int t = mode - 1;
      uint32_t r = 0;
      if (t & 1) r |= ~p & ~d;
      if (t & 2) r |= ~p & d;
      if (t & 4) r |= p & ~d;
      if (t & 8) r |= p & d;
      return r;
    }
  }
}

}  // namespace vn
