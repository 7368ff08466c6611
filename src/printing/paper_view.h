#pragma once
// The paper view: a whole sheet with one face control per label position, in
// which the user checks one or several positions; the face routines any site
// with faces uses (the sheet window's too); the paper images put on views; and
// the turning of portrait designs onto landscape faces.
#include <functional>
#include <memory>

#include "layout/faces/face_info.h"
#include "layout/objects/rect_objects.h"
#include "layout/site/draw_site.h"

class TPaperInfo;
class TImagePaperInfo;
class TLabelData;

// One label position on a site. A solid face is filled and can be moved
// where faces are edited; a plain one is an outline that follows its face
// info.
class TLOFace : public TLORectBase {
  VN_CLASS(TLOFace, TLORectBase)
 public:
  explicit TLOFace(TComponent* AOwner = nullptr);
  ~TLOFace() override;

  bool Solid() const { return FSolid; }
  void SetSolid(bool Value) { FSolid = Value; }
  bool Checked() const { return FChecked; }
  // Checking an exclusive face unchecks the other faces of its parent.
  void SetChecked(bool Value);
  bool Exclusive() const { return FExclusive; }
  void SetExclusive(bool Value);
  TFaceInfo& FaceInfo() const { return *FFaceInfo; }
  // Takes the face info; the object rect becomes its bleed rect.
  void SetFaceInfo(const TFaceInfo& Value);
  bool DrawInfo() const { return FDrawInfo; }
  void SetDrawInfo(bool Value);
  TColor FaceColor() const { return FFaceColor; }
  void SetFaceColor(TColor Value);
  // 0 none, 1 diagonal cross, 2 cross (plain faces only).
  int Hatch() const { return FHatch; }
  void SetHatch(int Value);
  // A mouse click changed Checked.
  const TNotifyEvent& OnCheckChange() const { return FOnCheckChange; }
  void SetOnCheckChange(TNotifyEvent Value) { FOnCheckChange = std::move(Value); }

  bool HitTest(TPoint LogicalPoint) override;
  void CreatePivots() override;
  void StartGhost(int PivotIndex) override;
  // Keeps left and top.
  void SetSize(int W, int H) override;
  void DrawOutline(TCanvas* Canvas) override;
  // Taken only by a solid face or one without parent; the face info's rect
  // follows, less the bleed.
  void SetObjectRect(const TRect& Value) override;

 protected:
  void AssignTo(TPersistent* Dest) const override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  void Repaint();
  std::unique_ptr<TFaceInfo> FFaceInfo;
  bool FSolid = false, FChecked = false, FExclusive = false, FDrawInfo = false;
  TColor FFaceColor = static_cast<TColor>(11528191);
  int FHatch = 0;
  TNotifyEvent FOnCheckChange;
};

using TFaceClassFactory = std::function<TLOFace*(TComponent* Owner)>;

// Faces are counted in child order; other children are skipped.
int GetFaceObjectCount(TWinControl* Control);
TLOFace* GetFaceObject(TWinControl* Control, int Index);
int GetFaceObjectIndex(TLOFace* Face);
TLOFace* FindCheckedFaceObject(TWinControl* Site);
void CheckFaceObject(TWinControl* Control, int Index);
// One face per face of Paper, in index order, owned by Site and added to it.
void AddFaceObjects(TDrawSite* Site, const TPaperInfo* Paper, bool Exclusive, bool Solid,
                    const TFaceClassFactory& FaceClass = nullptr);

// The draw site of the paper selection, print and preview dialogs.
class TPaperSite : public TDrawSite {
  VN_CLASS(TPaperSite, TDrawSite)
 public:
  explicit TPaperSite(TComponent* AOwner = nullptr);
  ~TPaperSite() override;

  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  bool DrawInfo() const { return FDrawInfo; }
  void SetDrawInfo(bool Value);
  TColor FaceColor() const { return FFaceColor; }
  void SetFaceColor(TColor Value);
  const TNotifyEvent& OnFaceClick() const { return FOnFaceClick; }
  void SetOnFaceClick(TNotifyEvent Value) { FOnFaceClick = std::move(Value); }
  // Makes the faces (TLOFace unless set; a change rebuilds them). Key tells
  // factories apart.
  void SetFaceClass(const void* Key, TFaceClassFactory Factory);
  TPaperInfo* Paper() const { return FPaper; }

  // Shows Paper fitted and centred in the parent; null shows no faces.
  void SetPaper(TPaperInfo* Value);
  // Fits and centres the paper in the parent again (the parent was resized).
  void FitToParent();
  int GetCheckedFaceIndex();
  bool FaceChecked(int Index);
  void SetFaceChecked(int Index, bool Value);

  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 protected:
  void Notification(TComponent* Component, TOperation Operation) override;

 private:
  void RebuildFaces();
  void FaceCheckChanged(TObject* Sender);

  bool FMultiSelect = false, FDrawInfo = false, FFaceClicked = false;
  TColor FFaceColor = static_cast<TColor>(11528191);
  TNotifyEvent FOnFaceClick;
  TPaperInfo* FPaper = nullptr;
  const void* FFaceClassKey = nullptr;
  TFaceClassFactory FFaceClass;
};

void CheckPaperSiteFace(TPaperSite* Site, int Index);

// The paper images of the document's current label position on the layout
// window's site (turned for a landscape paper); they can't be picked.
void ShowPaperImages(TDrawSite* Site, TLabelData* LabelData);
// The paper images of every face of Paper, placed on its faces.
void AddPaperImagesToPaperView(TDrawSite* Site, const TPaperInfo* Paper, const TImagePaperInfo* Info,
                               bool CopyObjects);
// Every object of layer -50 goes to layer 0, on top of it.
void ClearPaperImageLayer(TDrawSite* Site);
// Turns objects designed for the portrait face Index onto the landscape face:
// centres turned by 90 degrees about the face, angles less 90. RelativeToFace:
// the objects are in label coordinates.
void RotateObjectsForLandscape(const TDOList& List, TPaperInfo* Paper, int Index, bool RelativeToFace);
