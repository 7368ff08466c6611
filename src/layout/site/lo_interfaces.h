#pragma once
// The optional abilities of layout objects, asked for by GUID
// (QueryObjectInterface), and the designer interface.
//
// A layout object class that adds interfaces derives from them next to its
// base and names its IUnknown once more:
//
//   class TLORectBase : public TLabelObject, public IDOEncloseBounds, public IDORect {
//     VN_CLASS(TLORectBase, TLabelObject)
//    public:
//     VN_DRAW_OBJECT_IUNKNOWN(TLabelObject)
//     ...
//    protected:
//     bool GetInterface(const GUID& iid, void** obj) override {
//       return Offer<IDOEncloseBounds>(this, iid, obj) || Offer<IDORect>(this, iid, obj) ||
//              TLabelObject::GetInterface(iid, obj);
//     }
//   };
//
// Methods whose names the object already has (GetBoundsRect, DrawTo) are
// one override serving both; IDOBlend can forward with VN_DO_BLEND_FORWARD.
#include <cstdint>

#include "platform/com/unknown.h"
#include "platform/gdi/types.h"
#include "platform/rtl/ansi_string.h"

class TCanvas;
class TComponent;
class TColorSpec;
class TDrawObject;
class TDrawSite;
class TFaceInfo;
class TFont;
class TLabelObject;

class IDOEncloseBounds : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{4B303A53-7027-11D1-A16E-0060976E9510}");
  virtual void MoveBy(int DX, int DY) = 0;
  // The outer size GetBoundsRect will report.
  virtual void SetSize(int W, int H) = 0;
  // Everything painted, line and frame widths included.
  virtual void GetBoundsRect(TRect& Rect) = 0;
};

class IDOPosition : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{CF484151-74BF-11D1-A181-0060976E9510}");
  virtual int GetLeft() = 0;
  virtual void SetLeft(int Value) = 0;
  virtual int GetTop() = 0;
  virtual void SetTop(int Value) = 0;
  virtual int GetWidth() = 0;
  virtual void SetWidth(int Value) = 0;
  virtual int GetHeight() = 0;
  virtual void SetHeight(int Value) = 0;
  virtual bool KeepsAspectRatio() = 0;
};

class IDORect : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{B7EC5AD0-94E5-11D1-A1DF-0060976E9510}");
  virtual void GetRect(TRect& Rect) = 0;
};

class IDODraw : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{4B303A51-7027-11D1-A16E-0060976E9510}");
  virtual void DrawTo(TCanvas* Canvas) = 0;
  virtual void DrawOutline(TCanvas* Canvas) = 0;
};

class IDORotate : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{14B4B450-7230-11D1-A177-0060976E9510}");
  // Whole degrees.
  virtual int GetAngle() = 0;
  virtual void SetAngle(int Value) = 0;
};

class IDOLine : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{9E37EE01-9488-11D2-9408-0060976E9510}");
  virtual void GetStartPoint(TPoint& P) = 0;
  virtual void SetStartPoint(TPoint Value) = 0;
  virtual void GetEndPoint(TPoint& P) = 0;
  virtual void SetEndPoint(TPoint Value) = 0;
};

class IDOCurve : public IDOLine {
 public:
  static constexpr GUID IID = vn::MakeGUID("{705CB8D0-8E77-11D1-A1CC-0060976E9510}");
  virtual void BeginCurveEdit() = 0;
  virtual void EndCurveEdit() = 0;
  virtual void GetBulgePos(TPoint& P) = 0;
  virtual void SetBulgePos(TPoint Value) = 0;
};

class IDOBlend : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{D90DA153-766D-432A-B181-4694F94ABED2}");
  virtual void SetBlendShade(bool Value) = 0;
  virtual bool GetBlendShade() = 0;
  virtual void SetBlendRatio(int Value) = 0;
  virtual int GetBlendRatio() = 0;
};

// The colour methods pass TColorSpec objects; the setter copies them.
class IDOFillColor : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{405F7334-8D50-11D1-A1CA-0060976E9510}");
  virtual TColorSpec* GetFillColor() = 0;
  virtual void SetFillColor(TColorSpec* Value) = 0;
  // The negation of the fill flag.
  virtual bool GetTransparent() = 0;
  virtual void SetTransparent(bool Value) = 0;
};

class IDOFrameColor : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{405F7333-8D50-11D1-A1CA-0060976E9510}");
  virtual TColorSpec* GetFrameColor() = 0;
  virtual void SetFrameColor(TColorSpec* Value) = 0;
};

class IDOAutoSize : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{405F7330-8D50-11D1-A1CA-0060976E9510}");
  virtual bool GetAutoSize() = 0;
  virtual void SetAutoSize(bool Value) = 0;
};

class IDOFont : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{405F7331-8D50-11D1-A1CA-0060976E9510}");
  virtual TFont* GetFont() = 0;
  // Assigns.
  virtual void SetFont(TFont* Value) = 0;
};

class IDOAlign : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{405F7332-8D50-11D1-A1CA-0060976E9510}");
  virtual int GetAlign() = 0;
  virtual void SetAlign(int Value) = 0;
};

class IDOVertical : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{DA0A5EA0-8D74-11D1-A1CA-0060976E9510}");
  virtual bool GetVertical() = 0;
  virtual void SetVertical(bool Value) = 0;
};

class IDOFeedAngle : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{5FA98FF7-4B5B-4ECB-8E35-71404A61DE83}");
  virtual int GetFeedAngle() = 0;
  virtual void SetFeedAngle(int Value) = 0;
};

class IDOProfileLink : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{54730804-78C4-40F3-AE62-979B6DB76D1C}");
  virtual void GetProfileGuid(GUID& Guid) = 0;
  virtual void SetProfileGuid(const GUID& Value) = 0;
};

class IDOUpgrade : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{D56AF70F-29C6-4102-AF60-F7CFDFD6E50A}");
  // A new, unowned object of the current class assigned from this one.
  virtual TLabelObject* CreateUpgraded() = 0;
};

class IDOFaceInfo : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{94A6E450-4C8C-11D3-AD27-00500463098A}");
  virtual void SetFaceInfo(TFaceInfo* Value) = 0;
  virtual TFaceInfo* GetFaceInfo() = 0;
};

// Each method answers whether the designer handled the request.
class IDODesigner : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{CF484154-74BF-11D1-A181-0060976E9510}");
  // A new object for the insert tool ClassName, placed on Site.
  virtual bool InsertObject(TDrawSite* Site, const AnsiString& ClassName) = 0;
  // The property dialog; Cancelled tells whether it was not confirmed.
  virtual bool EditObject(TDrawObject* Obj, bool& Cancelled) = 0;
  // The grips of a selected object, on its site.
  virtual bool CreatePivots(TDrawObject* Obj) = 0;
  // Drag feedback into the ghost list: -2 creates by a rubber band, -1 moves,
  // others are the designer's grips.
  virtual bool StartGhost(TDrawObject* Obj, int PivotIndex) = 0;
  // A new, unowned component for an insert tool or class name; null when unknown.
  virtual TComponent* CreateComponent(const AnsiString& ClassName) = 0;
};

// For a class with interface bases of its own beside its draw-object base.
#define VN_DRAW_OBJECT_IUNKNOWN(Base)                                                                     \
  HRESULT QueryInterface(const GUID& iid, void** obj) override { return Base::QueryInterface(iid, obj); } \
  int32_t _AddRef() override { return Base::_AddRef(); }                                                  \
  int32_t _Release() override { return Base::_Release(); }

// IDOBlend answered by the layout object's own blend properties.
#define VN_DO_BLEND_FORWARD                                                       \
  void SetBlendShade(bool Value) override { TLabelObject::SetBlendShade(Value); } \
  bool GetBlendShade() override { return TLabelObject::BlendShade(); }            \
  void SetBlendRatio(int Value) override { TLabelObject::SetBlendRatio(Value); }  \
  int GetBlendRatio() override { return TLabelObject::BlendRatio(); }
