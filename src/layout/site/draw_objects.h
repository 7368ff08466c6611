#pragma once
// Draw objects (the lightweight controls a draw site holds), their grips and
// the non-owning object list. Positions and sizes are logical units of the
// site's scaler; the control bounds are derived from them.
#include <memory>
#include <vector>

#include "base/change_notification.h"
#include "base/interface_base.h"
#include "layout/site/lo_interfaces.h"
#include "platform/rtl/string_list.h"
#include "platform/vcl/controls.h"

class TBitmap;
class TDrawSite;
class TDOList;

class TDrawObject : public TGraphicControl, public IUnknown, public vn::base::IUnknownProvider {
  VN_CLASS(TDrawObject, TGraphicControl)
 public:
  explicit TDrawObject(TComponent* AOwner = nullptr);
  ~TDrawObject() override;

  // IUnknown of the component; IBroadcaster is the change notifier's.
  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
  IUnknown* ProvidedUnknown() override { return static_cast<IUnknown*>(this); }

  bool Border() const { return FBorder; }
  void SetBorder(bool Value);
  bool Selected() const { return FSelected; }
  bool PaintFailed() const { return FPaintFailed; }
  bool Movable() const { return FMovable; }
  bool Selectable() const { return FSelectable; }
  // Clearing it deselects a selected object.
  void SetSelectable(bool Value);
  TCanvas* TargetCanvas() const { return FTargetCanvas; }
  int32_t LayerGroup() const { return FLayerGroup; }
  void SetLayerGroup(int32_t Value) { FLayerGroup = Value; }
  uint8_t KeepRenderCache() const { return FKeepRenderCache; }
  void SetKeepRenderCache(uint8_t Value) { FKeepRenderCache = Value; }
  TStrings* Appendix() const { return FAppendix.get(); }
  // Assigns only when the text differs.
  void SetAppendix(TStrings* Value);
  const TNotifyEvent& OnModify() const { return FOnModify; }
  void SetOnModify(TNotifyEvent Value) { FOnModify = std::move(Value); }

  TChangeNotify* ChangeNotify() const { return FNotify.get(); }
  IChangeNotify* GetChangeNotify() const { return FNotify->AsChangeNotify(); }
  IBroadcaster* GetBroadcaster() const { return FNotify->AsBroadcaster(); }
  // Attach it to owned sub-objects; it calls Notify.
  TListener* Listener() const { return FListener.get(); }

  // --- virtual operations ---
  // True when the object offers IDOBlend with a ratio below 100 or shade set.
  virtual bool NeedsBlendPaint();
  // Paints into GetCanvas(), blended where the target allows it.
  virtual void PaintObject();
  // The object's coverage into an 8-bit grey mask (255 = covered).
  virtual void PaintMask(TBitmap* Mask);
  // The object painted alone into a new bitmap (the target's format when
  // that is 32 bits, else 24).
  virtual std::unique_ptr<TBitmap> CreateImage();
  virtual void Notify(TObject* Sender, const GUID& Kind);
  virtual bool HitTest(TPoint LogicalPoint) = 0;
  virtual void GetBoundsRect(TRect& Rect) = 0;
  virtual void CreatePivots() = 0;
  virtual void StartGhost(int PivotIndex) = 0;
  // True is ignored on an object that is not Selectable.
  virtual void SetSelected(bool Value);
  virtual void SetMovable(bool Value);
  // NK_Changed, then OnModify (through the notifier).
  virtual void Changed();
  // Paints the object into another canvas when its bounds are visible there.
  virtual void DrawTo(TCanvas* Canvas);

  // One assignment, one NK_Changed.
  void Assign(const TPersistent* Source) override;

  bool HasDrawSite() const;
  TDrawSite* DrawSite() const;
  void UpdateBounds();
  // TargetCanvas when set, else the control's canvas.
  TCanvas* GetCanvas();
  // The canvas origin moved by Left/Top and the site's scaler mapping applied.
  void ApplyMapping(TCanvas* Canvas, int DPI);
  void BringToFrontInLayer();
  void SendToBackInLayer();
  void DoModify(TObject* Sender);

  // Published method names (streamed, never bound here).
  const AnsiString& OnModifyName() const { return FOnModifyName; }
  void SetOnModifyName(const AnsiString& Value) { FOnModifyName = Value; }

 protected:
  // Interface table; overrides answer theirs with Offer and pass on the rest.
  virtual bool GetInterface(const GUID& iid, void** obj);
  template <class I, class Self>
  static bool Offer(Self* self, const GUID& iid, void** obj) {
    if (!(iid == I::IID)) return false;
    I* p = static_cast<I*>(self);
    p->_AddRef();
    *obj = p;
    return true;
  }
  void AssignTo(TPersistent* Dest) const override;
  bool CMHitTest(TPoint clientPoint) override;
  void PaintMessage(HDC dc) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // The object's paint, or the failure pattern once a paint has raised.
  void PaintGuarded(TCanvas* canvas);
  // CreateImage's bitmap, starting with a copy of the canvas under it when
  // CopyContent is set.
  std::unique_ptr<TBitmap> CreateImageOver(bool CopyContent);
  // The failure pattern over the whole control.
  void PaintFailurePattern(TCanvas* Canvas);
  // The blend into the target's bitmap; false when the target has none or
  // refuses, so that the caller paints plainly.
  bool PaintBlended();

 private:
  std::unique_ptr<TChangeNotify> FNotify;
  bool FBorder = false;
  bool FSelected = false;
  bool FPaintFailed = false;
  bool FMovable = true;
  bool FSelectable = true;
  TCanvas* FTargetCanvas = nullptr;
  TNotifyEvent FOnModify;
  int32_t FLayerGroup = 0;
  std::unique_ptr<TListener> FListener;
  uint8_t FKeepRenderCache = 0;
  std::unique_ptr<TStringList> FAppendix;
  AnsiString FOnModifyName;
  friend class TDrawSite;
};

// A grip square of a selected object. The target owns its grips.
class TPivot : public TGraphicControl {
  VN_CLASS(TPivot, TGraphicControl)
 public:
  // No target, size 5.
  explicit TPivot(TComponent* AOwner = nullptr);
  // Owned by Target; crDefault when Target is not Movable.
  TPivot(TDrawObject* Target, TCursor Cursor, int PivotIndex);
  ~TPivot() override;

  int PivotIndex() const { return FPivotIndex; }
  void SetPivotIndex(int Value) { FPivotIndex = Value; }
  TDrawObject* Target() const { return FTarget; }
  // Pixels.
  int Size() const { return FSize; }
  void SetSize(int Value) { FSize = Value; }
  // True without a target or when the target is Movable.
  virtual bool IsInverted();

 protected:
  void Paint() override;
  void PaintMessage(HDC dc) override;
  void CMVisibleChanged() override;
  bool CMHitTest(TPoint clientPoint) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;

 private:
  int FPivotIndex = 0;
  TDrawObject* FTarget = nullptr;
  int FSize = 5;
};

// A list of draw objects that never owns them.
class TDOList {
 public:
  TDOList() = default;
  TDOList(const TDOList&) = default;
  TDOList& operator=(const TDOList&) = default;

  int Count() const { return static_cast<int>(FItems.size()); }
  // Raises EListError out of range.
  TDrawObject* Items(int Index) const;
  void SetItems(int Index, TDrawObject* Value);
  int Add(TDrawObject* Obj);
  void Insert(int Index, TDrawObject* Obj);
  void Delete(int Index);
  int Remove(TDrawObject* Obj);
  int IndexOf(const TDrawObject* Obj) const;
  void Clear() { FItems.clear(); }
  // Frees every listed object, then clears.
  void FreeObjects();
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

  // The object-list stream: Int32 N, then N component streams.
  void SaveToStream(TStream& Stream) const;
  // Clears (freeing nothing), then reads; the caller owns what was read.
  void LoadFromStream(TStream& Stream);
  // An empty list leaves the clipboard as it is.
  void CopyToClipboard(uint16_t Format) const;
  void PasteFromClipboard(uint16_t Format);

 private:
  std::vector<TDrawObject*> FItems;
};
