#include "platform/classes/ident_maps.h"


namespace vn {

namespace {
constexpr int32_t Sys(int32_t index) { return static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(index)); }
}  // namespace

const TIntIdentMap& ColorIdents() {
  static const TIntIdentMap map{{
      {0x000000, "clBlack"},
      {0x000080, "clMaroon"},
      {0x008000, "clGreen"},
      {0x008080, "clOlive"},
      {0x800000, "clNavy"},
      {0x800080, "clPurple"},
      {0x808000, "clTeal"},
      {0x808080, "clGray"},
      {0xC0C0C0, "clSilver"},
      {0x0000FF, "clRed"},
      {0x00FF00, "clLime"},
      {0x00FFFF, "clYellow"},
      {0xFF0000, "clBlue"},
      {0xFF00FF, "clFuchsia"},
      {0xFFFF00, "clAqua"},
      {0xFFFFFF, "clWhite"},
      {0xC0DCC0, "clMoneyGreen"},
      {0xF0CAA6, "clSkyBlue"},
      {0xF0FBFF, "clCream"},
      {0xA4A0A0, "clMedGray"},
      {Sys(10), "clActiveBorder"},
      {Sys(2), "clActiveCaption"},
      {Sys(12), "clAppWorkSpace"},
      {Sys(1), "clBackground"},
      {Sys(15), "clBtnFace"},
      {Sys(20), "clBtnHighlight"},
      {Sys(16), "clBtnShadow"},
      {Sys(18), "clBtnText"},
      {Sys(9), "clCaptionText"},
      {0x20000000, "clDefault"},
      {Sys(27), "clGradientActiveCaption"},
      {Sys(28), "clGradientInactiveCaption"},
      {Sys(17), "clGrayText"},
      {Sys(13), "clHighlight"},
      {Sys(14), "clHighlightText"},
      {Sys(26), "clHotLight"},
      {Sys(11), "clInactiveBorder"},
      {Sys(3), "clInactiveCaption"},
      {Sys(19), "clInactiveCaptionText"},
      {Sys(24), "clInfoBk"},
      {Sys(23), "clInfoText"},
      {Sys(4), "clMenu"},
      {Sys(30), "clMenuBar"},
      {Sys(29), "clMenuHighlight"},
      {Sys(7), "clMenuText"},
      {0x1FFFFFFF, "clNone"},
      {Sys(0), "clScrollBar"},
      {Sys(21), "cl3DDkShadow"},
      {Sys(22), "cl3DLight"},
      {Sys(5), "clWindow"},
      {Sys(6), "clWindowFrame"},
      {Sys(8), "clWindowText"},
  }};
  return map;
}

const TIntIdentMap& CharsetIdents() {
  static const TIntIdentMap map{{
      {0, "ANSI_CHARSET"},      {1, "DEFAULT_CHARSET"},    {2, "SYMBOL_CHARSET"},
      {77, "MAC_CHARSET"},      {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"},
      {130, "JOHAB_CHARSET"},   {134, "GB2312_CHARSET"},   {136, "CHINESEBIG5_CHARSET"},
      {161, "GREEK_CHARSET"},   {162, "TURKISH_CHARSET"},  {163, "VIETNAMESE_CHARSET"},
      {177, "HEBREW_CHARSET"},  {178, "ARABIC_CHARSET"},   {186, "BALTIC_CHARSET"},
      {204, "RUSSIAN_CHARSET"}, {222, "THAI_CHARSET"},     {238, "EASTEUROPE_CHARSET"},
      {255, "OEM_CHARSET"},
  }};
  return map;
}

const TIntIdentMap& CursorIdents() {
  static const TIntIdentMap map{{
      {0, "crDefault"},   {-2, "crArrow"},    {-3, "crCross"},     {-4, "crIBeam"},    {-6, "crSizeNESW"},
      {-7, "crSizeNS"},   {-8, "crSizeNWSE"}, {-9, "crSizeWE"},    {-10, "crUpArrow"}, {-11, "crHourGlass"},
      {-12, "crDrag"},    {-13, "crNoDrop"},  {-14, "crHSplit"},   {-15, "crVSplit"},  {-16, "crMultiDrag"},
      {-17, "crSQLWait"}, {-18, "crNo"},      {-19, "crAppStart"}, {-20, "crHelp"},    {-21, "crHandPoint"},
      {-22, "crSizeAll"}, {-1, "crNone"},
  }};
  return map;
}

const TEnumInfo PenStyleInfo{"TPenStyle",
                             {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear",
                              "psInsideFrame"}};
const TEnumInfo PenModeInfo{"TPenMode",
                            {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot",
                             "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask",
                             "pmNotMask", "pmXor", "pmNotXor"}};
const TEnumInfo BrushStyleInfo{"TBrushStyle",
                               {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal",
                                "bsCross", "bsDiagCross"}};
const TEnumInfo FontStyleInfo{"TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};
const TEnumInfo FontPitchInfo{"TFontPitch", {"fpDefault", "fpVariable", "fpFixed"}};

}  // namespace vn
