#pragma once
// Documents of the first version: one component resource (optionally in the
// zlib container) of a card document with a front and a back drawing site,
// a paper description in millimetres and one person's data. The old classes
// are registered under their old names only while a file is read.
#include <memory>

#include "layout/site/draw_objects.h"
#include "layout/site/draw_site.h"
#include "graphics/picture_ex.h"
#include "graphics/formats/safe_bitmap.h"
#include "platform/gdi/graphics_objects.h"

class TLabelData;

// The picture class of old picture data: a bitmap file without a size in front.
class TDIBitmap : public TSafetyBitmap {
  VN_CLASS(TDIBitmap, TSafetyBitmap)
};

// Dest gets a safe bitmap for an old bitmap, else Source as it is.
void CopyVersion1Picture(TPicture& Dest, const TPicture& Source);

class TLPLabelVer1 : public TPersistent {
  VN_CLASS(TLPLabelVer1, TPersistent)
 public:
  TLPLabelVer1();
  AnsiString PaperName;
  float PaperWidth = 0, PaperHeight = 0, LabelWidth = 0, LabelHeight = 0, LeftMargin = 0, TopMargin = 0,
        ColMargin = 0, RowMargin = 0, ImgHeight = 0, ImgWidth = 0, ImgLeft = 0, Imgtop = 0;
  int32_t ColCount = 0, RowCount = 0;
  bool SystemInfo = false;
  std::unique_ptr<TPictureEx> CutImage, CutImageSub;
};

class TPersonalVer1 : public TPersistent {
  VN_CLASS(TPersonalVer1, TPersistent)
 public:
  TPersonalVer1();
  // DispName, FullName, RomaName, Bell, Handy, Email, HomePage, PrvZip,
  // PrvAdr1, PrvAdr2, PrvTel, PrvFax, Company, CmpPost1, CmpPost2,
  // CmpStatus, CmpZip, CmpAdr1, CmpAdr2, CmpTel, CmpFax, FreeItem0..4.
  static constexpr int FieldCount = 26;
  static const char* const FieldNames[FieldCount];
  // The profile field each value goes to.
  static const int FieldNumbers[FieldCount];
  AnsiString Values[FieldCount];
  std::unique_ptr<TPictureEx> Face;
};

class TVardelNestDataVer1 : public TComponent {
  VN_CLASS(TVardelNestDataVer1, TComponent)
 public:
  explicit TVardelNestDataVer1(TComponent* AOwner = nullptr);
  int32_t Version = 0;
  TLPLabelVer1& Sheet() const { return *FSheet; }
  TPersonalVer1& Profile() const { return *FProfile; }
  TDrawSite* DsFront = nullptr;
  TDrawSite* DsBack = nullptr;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  std::unique_ptr<TLPLabelVer1> FSheet;
  std::unique_ptr<TPersonalVer1> FProfile;
};

// The base of the old objects: it never hits and has no bounds.
class TDrawObjectVer1 : public TDrawObject {
  VN_CLASS(TDrawObjectVer1, TDrawObject)
 public:
  using TDrawObject::TDrawObject;
  bool HitTest(TPoint) override { return false; }
  void GetBoundsRect(TRect& Rect) override { Rect = TRect{0, 0, 0, 0}; }
  void CreatePivots() override {}
  void StartGhost(int) override {}
  // A new unowned object of the current class; null for none.
  virtual TDrawObject* CreateCurrent() const { return nullptr; }
};

class TDORectVer1 : public TDrawObjectVer1 {
  VN_CLASS(TDORectVer1, TDrawObjectVer1)
 public:
  using TDrawObjectVer1::TDrawObjectVer1;
  int32_t RLeft = 0, RTop = 0, RRight = 0, RBottom = 0, MinWidth = 0, MinHeight = 0;
  bool FixRatio = false;
  TRect ObjectRect() const { return TRect{RLeft, RTop, RRight, RBottom}; }
};

class TDOExRectVer1 : public TDORectVer1 {
  VN_CLASS(TDOExRectVer1, TDORectVer1)
 public:
  explicit TDOExRectVer1(TComponent* AOwner = nullptr);
  ~TDOExRectVer1() override;
  TPen& Pen() const { return *FPen; }
  TBrush& Brush() const { return *FBrush; }
  bool Rounded = false;
  TDrawObject* CreateCurrent() const override;

 private:
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
};

class TDOTextVer1 : public TDORectVer1 {
  VN_CLASS(TDOTextVer1, TDORectVer1)
 public:
  explicit TDOTextVer1(TComponent* AOwner = nullptr);
  ~TDOTextVer1() override;
  TStringList& Text() const { return *FText; }
  TFont& Font() const { return *FFont; }
  int32_t Align = 0, CharSpacing = 0, LineSpacing = 0;
  bool Vertical = false;
  TDrawObject* CreateCurrent() const override;

 private:
  std::unique_ptr<TStringList> FText;
  std::unique_ptr<TFont> FFont;
};

class TMOTextVer1 : public TDOTextVer1 {
  VN_CLASS(TMOTextVer1, TDOTextVer1)
 public:
  using TDOTextVer1::TDOTextVer1;
};

class TMOFieldVer1 : public TDOTextVer1 {
  VN_CLASS(TMOFieldVer1, TDOTextVer1)
 public:
  using TDOTextVer1::TDOTextVer1;
  AnsiString FieldTitle;
  int32_t FieldNum = 0;
  bool HanToZen = false, NumToKnj = false;
  // Field number + 1 of the current numbering; 0 for a number out of range.
  static int32_t MapFieldNum(int32_t FieldNum);
  TDrawObject* CreateCurrent() const override;
};

class TDOLineVer1 : public TDrawObjectVer1 {
  VN_CLASS(TDOLineVer1, TDrawObjectVer1)
 public:
  using TDrawObjectVer1::TDrawObjectVer1;
  int32_t StartX = 0, StartY = 0, EndX = 0, EndY = 0, LineWidth = 0;
  int32_t LineColor = 0;
  TDrawObject* CreateCurrent() const override;
};

class TMOLineVer1 : public TDOLineVer1 {
  VN_CLASS(TMOLineVer1, TDOLineVer1)
 public:
  using TDOLineVer1::TDOLineVer1;
};

class TMaskPicture : public TPersistent {
  VN_CLASS(TMaskPicture, TPersistent)
 public:
  TMaskPicture();
  TPictureEx& Image() const { return *FImage; }
  TPictureEx& Mask() const { return *FMask; }
  bool ReverseMask = false;

 private:
  std::unique_ptr<TPictureEx> FImage, FMask;
};

class TDOImageVer1 : public TDORectVer1 {
  VN_CLASS(TDOImageVer1, TDORectVer1)
 public:
  explicit TDOImageVer1(TComponent* AOwner = nullptr);
  TPictureEx& Picture() const { return *FPicture; }
  TPictureEx& MaskPict() const { return *FMaskPict; }
  bool Transparent = false;
  int32_t MaskColor = 0xFFFFFF;
  // An illustration: a picture object.
  TDrawObject* CreateCurrent() const override;

 private:
  std::unique_ptr<TPictureEx> FPicture, FMaskPict;
};

class TMOIllustVer1 : public TDOImageVer1 {
  VN_CLASS(TMOIllustVer1, TDOImageVer1)
 public:
  using TDOImageVer1::TDOImageVer1;
};
class TMOOnePointVer1 : public TDOImageVer1 {
  VN_CLASS(TMOOnePointVer1, TDOImageVer1)
 public:
  using TDOImageVer1::TDOImageVer1;
};
class TMOTitleVer1 : public TDOImageVer1 {
  VN_CLASS(TMOTitleVer1, TDOImageVer1)
 public:
  using TDOImageVer1::TDOImageVer1;
};
class TMOCutImgVer1 : public TDOImageVer1 {
  VN_CLASS(TMOCutImgVer1, TDOImageVer1)
 public:
  using TDOImageVer1::TDOImageVer1;
};
class TMOBackGrndVer1 : public TDOImageVer1 {
  VN_CLASS(TMOBackGrndVer1, TDOImageVer1)
 public:
  using TDOImageVer1::TDOImageVer1;
  TDrawObject* CreateCurrent() const override;
};

class TMODecoLineVer1 : public TDOImageVer1 {
  VN_CLASS(TMODecoLineVer1, TDOImageVer1)
 public:
  explicit TMODecoLineVer1(TComponent* AOwner = nullptr);
  TPictureEx& VPic() const { return *FVPic; }
  TPictureEx& HPic() const { return *FHPic; }
  bool Vertical = false, Reverse = false;
  TDrawObject* CreateCurrent() const override;

 private:
  std::unique_ptr<TPictureEx> FVPic, FHPic;
};

class TMOPhotoVer1 : public TDOImageVer1 {
  VN_CLASS(TMOPhotoVer1, TDOImageVer1)
 public:
  explicit TMOPhotoVer1(TComponent* AOwner = nullptr);
  TMaskPicture& FramePict() const { return *FFramePict; }
  bool TrimAuto = true;
  float TrimLeft = 0, TrimTop = 0, TrimRight = 0, TrimBottom = 0;
  TDrawObject* CreateCurrent() const override;

 private:
  std::unique_ptr<TMaskPicture> FFramePict;
};

class TVer1Converter {
 public:
  TVer1Converter();
  ~TVer1Converter();
  TVer1Converter(const TVer1Converter&) = delete;
  TVer1Converter& operator=(const TVer1Converter&) = delete;

  void LoadFromFile(const AnsiString& FileName);
  void LoadFromStream(TStream& Stream);
  // Writes sheets 0 and 1, label position 0 of each, the papers and the profile.
  void Convert(TLabelData& Document);
  TComponent* Root() const { return FRoot.get(); }

 private:
  std::unique_ptr<TComponent> FRoot;
};

// The document's profile := the old person, or the database record that
// matches it in all 26 fields (the last such record).
void ConvertProfile(TLabelData& Doc, const TPersonalVer1& Old);

// The old classes under their old names, for writers of test files too.
void RegisterVersion1Classes();
void UnRegisterVersion1Classes();
