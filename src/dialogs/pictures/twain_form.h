#pragma once
// "TWAINからの取込み": the device list (the source selection), mode,
// source, resolution and area from what the device reports, a preview and
// the scan. The window stays live while the device works; "中止" stops it.
#include <memory>
#include <string>
#include <vector>

#include "dialogs/pictures/twain.h"
#include "platform/vcl/forms.h"

class TButton;
class TComboBox;
class TExSpinEdit;
class TGroupBox;
class TImagePanel;
class TLabel;
class TListBox;
class TPicture;
class TProgressBar;
class TReadyNotifier;

class TfrmTwain : public TForm {
  VN_CLASS(TfrmTwain, TForm)
 public:
  explicit TfrmTwain(TComponent* Owner = nullptr);
  ~TfrmTwain() override;

  TLabel* lblMsg;
  TListBox* lbDevices;
  TComboBox* cmbSource;
  TComboBox* cmbMode;
  TComboBox* cmbResolution;
  TGroupBox* gbArea;
  TExSpinEdit* seLeft;
  TExSpinEdit* seTop;
  TExSpinEdit* seRight;
  TExSpinEdit* seBottom;
  TImagePanel* ipPreview;
  TProgressBar* pbProgress;
  TButton* btnPreview;
  TButton* btnScan;
  TButton* btnCancel;
  TTwain* Twain1;
  TReadyNotifier* ReadyNotifier1;

  TPicture& Picture() const { return *FPicture; }
  // The devices, by SANE name, in list order.
  const std::vector<std::string>& DeviceNames() const { return FDeviceNames; }
  // True while the device lists, opens or reads.
  bool Busy() const { return FBusy; }
  const vn::devices::SaneOptions& Options() const { return FOptions; }

  void FormReady();
  void SelectDevice(int Index);
  TScanSettings Settings() const;
  void btnPreviewClick();
  void btnScanClick();
  void btnCancelClick();

 private:
  void DevicesListed(const std::vector<vn::devices::SaneDeviceInfo>& Devices, int Status);
  void OptionsRead(const vn::devices::SaneOptions& Options, int Status);
  void TransferFromStream(TStream* Stream, bool Cancelled);
  void Progress(int64_t Done, int64_t Total);
  void SetBusy(bool Value);
  void Fail(const AnsiString& Message);

  std::unique_ptr<TPicture> FPicture;
  std::vector<std::string> FDeviceNames;
  vn::devices::SaneOptions FOptions;
  std::vector<double> FResolutions;
  bool FBusy = false, FReady = false;
  std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};
