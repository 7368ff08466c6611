#pragma once
// The pages both picture dialogs show: the tab row and notebook with the
// picture page, the clip page and the quality page, bound to one image
// data; the property dialog adds its position page.
#include "platform/classes/component.h"
#include "platform/rtl/ansi_string.h"

class TCustomForm;
class TFormPanel;
class TImageData;
class TNotebook;
class TTabbedPanel;
class TfrmBackEffectEditor;
class TfrmClipEditor;
class TfrmTransparentEditor;

struct TPicturePages {
  static constexpr int ImageTab = 0, ClipTab = 1, EffectTab = 2;
  TTabbedPanel* Tabs = nullptr;
  TNotebook* Notebook = nullptr;
  TFormPanel* ImagePanel = nullptr;   // FormPanel2
  TFormPanel* ClipPanel = nullptr;    // FormPanel3
  TFormPanel* EffectPanel = nullptr;  // FormPanel1
  TfrmTransparentEditor* Image = nullptr;
  TfrmClipEditor* Clip = nullptr;
  TfrmBackEffectEditor* Effect = nullptr;
  int Width = 0;

  // On Form at (8, 8), Height high below the tabs; the first tab's caption,
  // and a fourth page "Position" with its caption when given.
  void Build(TCustomForm* Form, const AnsiString& ImageCaption, const AnsiString& PositionCaption, int Height);
  // Null unbinds.
  void Bind(TImageData* Data) const;
  // The clip and quality tabs as the picture allows; a hidden page's tab
  // falls back to the first.
  void UpdateTabs() const;
  void ShowTab(int Index) const;
};
