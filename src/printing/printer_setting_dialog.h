#pragma once
// "プリンタの設定": the program's own printer setup. The user picks a usable
// printer, one of its paper forms and the orientation, opens the driver's
// properties, and on Canon and Epson printers sets the maker's media, print
// quality and borderless printing on the maker's page. Picking a printer
// applies the current paper to it; OK makes the configuration the current
// printer, Cancel leaves the printer as it was.
#include <vector>

#include "platform/vcl/ext_controls.h"
#include "platform/vcl/forms.h"
#include "printing/paper_print_setting.h"
#include "printing/printer_setting_drivers.h"

class TCheckBox;
class TComboBox;
class TGroupBox;
class TLabel;
class TNotebook;
class TRadioButton;
class TTrackBar;
class TButton;
class TImage;
class TMatrixImagePack;

// What the Canon page last showed.
struct TCanonData {
  WideString QualityNames, CartridgeNames, MediaNames;
  std::vector<int> QualityValues, CartridgeValues, MediaValues;
  int QualityIndex = -1, CartridgeIndex = -1, MediaIndex = -1;
  int Borderless = 0;
  bool BorderlessEnabled = false, BorderlessVisible = false;
  bool operator==(const TCanonData&) const = default;
};

class TframeCanonPrinterSetting : public TPanel {
  VN_CLASS(TframeCanonPrinterSetting, TPanel)
 public:
  explicit TframeCanonPrinterSetting(TComponent* Owner);
  TComboBox *cmbCartridge, *cmbMediaType, *cmbQuality;
  TCheckBox* chkEdgeToEdge;

  void SetConfiguration(IqPrinterConfiguration* Config);
  void SetAllowBorderless(bool Value);
  bool IsAvailable() const;
  void Refresh();
  void Commit();
  // actChanged: a control was changed by the user.
  TNotifyEvent OnChanged;
  const TCanonData& Shown() const { return FData; }

 private:
  bool BorderlessKeepsPaper() const;
  void Changed();
  IPtr<IqPrinterConfiguration> FConfig;
  IPtr<IqCanonExtDDI> FExt;
  bool FAllowBorderless = false, FUpdating = false;
  TCanonData FData;
};

// What the Epson page last showed.
struct TEpsonData {
  AnsiString MediaNames;
  std::vector<int> MediaValues;
  int MediaIndex = -1;
  int QualityMax = 0, Quality = 0;
  int PaperSource = 7;
  bool BorderlessEnabled = false, BorderlessVisible = false;
  bool operator==(const TEpsonData&) const = default;
};

class TframeEpsonPrinterSetting : public TPanel {
  VN_CLASS(TframeEpsonPrinterSetting, TPanel)
 public:
  explicit TframeEpsonPrinterSetting(TComponent* Owner);
  TComboBox* cmbMedia;
  TPanel *pnlQuality, *pnlCustomSetting;
  TTrackBar* tbarQuality;
  TLabel *lblNoSelection, *lblMedia;
  TCheckBox* chkEdgeToEdge;

  void SetConfiguration(IqPrinterConfiguration* Config);
  void SetAllowBorderless(bool Value);
  bool IsAvailable() const;
  void Refresh();
  void Commit();
  bool Updating() const { return FUpdating; }
  TNotifyEvent OnChanged;
  const TEpsonData& Shown() const { return FData; }

 private:
  bool BorderlessAvailable() const;
  bool BorderlessKeepsMediaAndPaper() const;
  void Changed();
  IPtr<IqPrinterConfiguration> FConfig;
  IPtr<IqEpsonEPDI> FExt;
  bool FAllowBorderless = false, FUpdating = false;
  TEpsonData FData;
};

class TfrmPrinterSetting : public TForm {
  VN_CLASS(TfrmPrinterSetting, TForm)
 public:
  explicit TfrmPrinterSetting(TComponent* Owner = nullptr);
  ~TfrmPrinterSetting() override;

  TGroupBox *gbPrinter, *gbPaper, *gbOrientation, *gbCanonSetting;
  TComboBox *cmbPrinter, *cmbPaper;
  TButton *btnProperty, *btnOK, *btnCancel;
  TLabel* lblPort;
  TRadioButton *rbPortrait, *rbLandscape;
  TImage *imgPortrait, *imgLandscape, *imgPicture;
  TNotebook* Notebook1;
  TframeCanonPrinterSetting* frameCanon;
  TframeEpsonPrinterSetting* frameEpson;
  TMatrixImagePack* ipPrinterSetting;

  // Kept for the printers the user picks; nothing is applied here.
  void SetPaperSetting(IqPaperPrintSetting* Setting, const TPrintSettingData& Data, bool AllowBorderless);
  void Refresh();
  // The printer of that name becomes the one being set up (the kept paper applied to it).
  void PickPrinter(const AnsiString& Name);
  // The printer list may have changed: refilled, and the system's printer
  // taken when the shown one is gone.
  void DevicesChanged();
  IqPrinterConfiguration* Configuration() const { return FConfig.get(); }

 protected:
  void DoClose(TCloseAction& Action) override;

 private:
  void FillPrinters();
  void ApplyControls();
  void ShowOrientation(bool Portrait);
  void SetConfiguration(IPtr<IqPrinterConfiguration> Config);
  IPtr<IqPrinterConfiguration> FConfig;
  IPtr<IqPaperPrintSetting> FSetting;
  TPrintSettingData FData;
  std::unique_ptr<TStringList> FPrinterNames;
  bool FUpdating = false;
};

// The main window's printer setup: the record of the document's paper, and
// whether borderless printing may be offered.
void ShowPrinterSetting(IqPaperPrintSetting* Setting, const TPrintSettingData& Data, bool AllowBorderless);
