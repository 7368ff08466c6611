#pragma once
// The preview of the property dialogs: a private copy of the edited object
// on a disabled draw site, fitted into the frame or shown at true size.
#include "platform/vcl/ext_controls.h"

class TCheckBox;
class TDrawObject;
class TDrawSite;
class TExScrollBox;
class TPanelEx;
class TShadowPanel;

class TframeObjectPreview : public TCustomPanel {
  VN_CLASS(TframeObjectPreview, TCustomPanel)
 public:
  explicit TframeObjectPreview(TComponent* Owner);
  ~TframeObjectPreview() override;

  // Obj becomes a child of the preview site and is freed with it (unless
  // the dialog frees it first).
  void SetObject(TDrawObject* Obj);
  TDrawObject* Object() const { return FObject; }
  // Moves the copy to the origin, sizes the site to it and fits or centres
  // it; call after every change to the copy.
  void UpdatePreview();
  void InvalidatePreview();

  TShadowPanel* spnlPreview;
  TCheckBox* chkShowTrueSize;
  TPanelEx* pnlxPreview;
  TExScrollBox* scrBoxPreview;
  TDrawSite* dsPreview;

 protected:
  void Notification(TComponent* Component, TOperation Operation) override;

 private:
  TDrawObject* FObject = nullptr;
};
