#pragma once
// The import plug-in page of the picture choosers and the background
// dialog: the plug-ins that make pictures, one button that runs the chosen
// one, and the picture it made. A plug-in hands its picture over as a BMP
// file, which is read like any picture from outside.
#include "platform/rtl/streams.h"
#include "platform/vcl/forms.h"

class IUnknown;
class TAction;
class TButton;
class TComboBox;
class TImagePanel;
class TPanel;
class TPicture;
class TPluginList;

// The plug-ins the pages list and the host handed to them; null for both
// (the start) means the data module's.
void SetImportPluginSource(const TPluginList* List, IUnknown* Host);

// A plug-in's BMP file from Stream: EInvalidGraphic for a damaged one or
// one beyond the pixel budget.
std::unique_ptr<TGraphic> ReadPluginPicture(TStream& Stream);

class TfrmPluginImprt : public TForm {
  VN_CLASS(TfrmPluginImprt, TForm)
 public:
  explicit TfrmPluginImprt(TComponent* Owner = nullptr);
  ~TfrmPluginImprt() override;

  TImagePanel* pnlImage;
  TPanel* pnlWarning;
  TComboBox* cmbPlugins;
  TButton* btnExecPlugin;
  TAction* actExecPlugin;

  bool HasImage() const;
  TPicture* GetPicture() const;
  // Runs the chosen plug-in; its picture replaces the shown one. Every
  // failure raises and leaves the shown picture as it was.
  void actExecPluginExecute();
};

// The plug-in page becomes the choosers'.
void InstallPluginPage();
