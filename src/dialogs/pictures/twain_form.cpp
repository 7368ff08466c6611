#include "dialogs/pictures/twain_form.h"

#include <algorithm>
#include <cmath>

#include "base/app_frame.h"
#include "base/controls/form_setup.h"
#include "base/controls/notifiers.h"
#include "base/controls/panels.h"
#include "base/controls/spin_edit.h"
#include "dialogs/frame/dialog_build.h"
#include "platform/gdi/graphic.h"
#include "platform/rtl/format.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/range_controls.h"
#include "platform/vcl/screen.h"
#include "platform/vcl/std_controls.h"

using namespace vn::dialogs;
using vn::devices::SaneDeviceInfo;
using vn::devices::SaneOptions;

namespace {

// The device chosen last, for the run.
std::string g_lastDevice;

const double kCommonResolutions[] = {50, 75, 100, 150, 200, 300, 400, 600, 1200};

AnsiString FromUtf8(const std::string& Utf8) { return vn::Utf8ToSjis(Utf8); }

AnsiString DeviceCaption(const SaneDeviceInfo& D) {
  // Two devices of one model differ by their names.
  if (D.Vendor.empty() && D.Model.empty()) return FromUtf8(D.Name);
  return FromUtf8(D.Vendor + " " + D.Model + " (" + D.Name + ")");
}

AnsiString NumberText(double V) {
  return std::fabs(V - std::round(V)) < 1e-6 ? Format("%d", int(std::lround(V))) : Format("%.1f", V);
}

}  // namespace

VN_PUBLISHED(TfrmTwain) {}

TfrmTwain::TfrmTwain(TComponent* Owner) : TForm(Owner), FPicture(std::make_unique<TPicture>()) {
  SetName("frmTwain");
  SetCaption("TWAINからの取込み"_sj);
  SetBorderStyle(bsDialog);
  SetClientSize(660, 430);

  auto* lblDevices = PlaceLabel(this, "lblDevices", 8, 8, "機器(&D)"_sj);
  lbDevices = Place<TListBox>(this, this, "lbDevices", 8, 26, 250, 96);
  lblDevices->SetFocusControl(lbDevices);
  lbDevices->SetOnClick([this](TObject*) { SelectDevice(lbDevices->ItemIndex()); });

  auto combo = [this](const char* name, const char* label, const AnsiString& caption, int top) {
    auto* l = PlaceLabel(this, label, 8, top + 4, caption);
    auto* c = Place<TComboBox>(this, this, name, 100, top, 158, 24);
    c->SetStyle(csDropDownList);
    l->SetFocusControl(c);
    return c;
  };
  cmbSource = combo("cmbSource", "lblSource", "原稿(&O)"_sj, 130);
  cmbMode = combo("cmbMode", "lblMode", "モード(&M)"_sj, 160);
  cmbResolution = combo("cmbResolution", "lblResolution", "解像度(&R)"_sj, 190);
  cmbResolution->SetWidth(110);
  PlaceLabel(this, "lblDpi", 216, 194, "dpi");

  gbArea = Place<TGroupBox>(this, this, "gbArea", 8, 222, 250, 86, "読取範囲(mm)"_sj);
  auto spin = [this](const char* name, const char* label, const AnsiString& caption, int left, int top) {
    auto* l = PlaceLabel(gbArea, label, left, top + 4, caption);
    auto* s = Place<TExSpinEdit>(gbArea, this, name, left + 22, top, 82, 24);
    l->SetFocusControl(s);
    return s;
  };
  seLeft = spin("seLeft", "lblLeft", "左"_sj, 10, 22);
  seTop = spin("seTop", "lblTop", "上"_sj, 130, 22);
  seRight = spin("seRight", "lblRight", "右"_sj, 10, 52);
  seBottom = spin("seBottom", "lblBottom", "下"_sj, 130, 52);

  ipPreview = Place<TImagePanel>(this, this, "ipPreview", 268, 8, 384, 300);

  lblMsg = Place<TLabel>(this, this, "lblMsg", 8, 318, 644, 36);
  lblMsg->SetAutoSize(false);
  lblMsg->SetWordWrap(true);
  lblMsg->SetBounds(8, 318, 644, 36);
  lblMsg->SetCaption("TWAINソースから画像を取込中です。\r\nTWAIN機器のドライバ画面で画像を選択してください。"_sj);
  pbProgress = Place<TProgressBar>(this, this, "pbProgress", 8, 358, 644, 18);
  pbProgress->SetMax(1000);

  btnPreview = Place<TButton>(this, this, "btnPreview", 352, 392, 96, 28, "プレビュー(&V)"_sj);
  btnPreview->SetOnClick([this](TObject*) { btnPreviewClick(); });
  btnScan = Place<TButton>(this, this, "btnScan", 454, 392, 96, 28, "取り込み(&S)"_sj);
  btnScan->SetOnClick([this](TObject*) { btnScanClick(); });
  btnCancel = Place<TButton>(this, this, "btnCancel", 556, 392, 96, 28, "中止"_sj);
  btnCancel->SetDefault(true);
  btnCancel->SetCancel(true);
  btnCancel->SetOnClick([this](TObject*) { btnCancelClick(); });

  Twain1 = new TTwain(this);
  Twain1->SetName("Twain1");
  Twain1->SetMultipleTransfer(false);
  Twain1->OnTransferFromStream = [this](TObject*, TStream* Stream, bool Cancelled) {
    TransferFromStream(Stream, Cancelled);
  };
  Twain1->OnProgress = [this](int64_t Done, int64_t Total) { Progress(Done, Total); };
  Twain1->OnDisableSource = [this](TObject*) {
    const TGraphic* g = FPicture->Graphic();
    SetModalResult(g && !g->Empty() ? mrOk : mrCancel);
  };
  ReadyNotifier1 = new TReadyNotifier(this);
  ReadyNotifier1->SetName("ReadyNotifier1");
  ReadyNotifier1->OnReady = [this](TObject*) { FormReady(); };
  SetBusy(false);
  btnPreview->SetEnabled(false);
  btnScan->SetEnabled(false);
  InitializeForm(this);
}

TfrmTwain::~TfrmTwain() {
  if (FBusy) Screen->SetCursor(crDefault);
}

void TfrmTwain::SetBusy(bool Value) {
  if (FBusy != Value) Screen->SetCursor(Value ? crHourGlass : crDefault);
  FBusy = Value;
  const bool ready = !Value && !FDeviceNames.empty() && TwainManager().SourceOpen();
  for (TWinControl* c :
       std::initializer_list<TWinControl*>{cmbSource, cmbMode, cmbResolution, seLeft, seTop, seRight, seBottom})
    c->SetEnabled(ready && c->Tag() == 0);
  lbDevices->SetEnabled(!Value);
  btnPreview->SetEnabled(ready);
  btnScan->SetEnabled(ready);
  if (!Value) pbProgress->SetPosition(0);
}

void TfrmTwain::Fail(const AnsiString& Message) {
  SetBusy(false);
  lblMsg->SetCaption(Message);
}

void TfrmTwain::FormReady() {
  if (FReady) return;
  FReady = true;
  Repaint();
  SetBusy(true);
  lblMsg->SetCaption("機器を探しています..."_sj);
  try {
    TwainManager().ListDevices(FAlive,
                               [this](const std::vector<SaneDeviceInfo>& D, int St) { DevicesListed(D, St); });
  } catch (const ETwain& e) {
    Fail(e.Message());
  }
}

void TfrmTwain::DevicesListed(const std::vector<SaneDeviceInfo>& Devices, int Status) {
  FDeviceNames.clear();
  lbDevices->Items()->Clear();
  if (Status != SANE_STATUS_GOOD) return Fail(TwainErrorMessage(Status));
  for (const SaneDeviceInfo& d : Devices) {
    FDeviceNames.push_back(d.Name);
    lbDevices->Items()->Add(DeviceCaption(d));
  }
  if (FDeviceNames.empty())
    return Fail("スキャナやカメラが見つかりません。\r\n機器の接続と電源を確かめてください。"_sj);
  const auto last = std::find(FDeviceNames.begin(), FDeviceNames.end(), g_lastDevice);
  SelectDevice(last == FDeviceNames.end() ? 0 : int(last - FDeviceNames.begin()));
}

void TfrmTwain::SelectDevice(int Index) {
  if (Index < 0 || Index >= int(FDeviceNames.size())) return;
  if (lbDevices->ItemIndex() != Index) lbDevices->SetItemIndex(Index);
  const std::string name = FDeviceNames[std::size_t(Index)];
  if (TwainManager().SourceOpen() && TwainManager().SourceName() == name && !FBusy) return;
  g_lastDevice = name;
  SetBusy(true);
  lblMsg->SetCaption("機器を準備しています..."_sj);
  try {
    TwainManager().OpenSource(name, FAlive, [this](const SaneOptions& O, int St) { OptionsRead(O, St); });
  } catch (const ETwain& e) {
    Fail(e.Message());
  }
}

void TfrmTwain::OptionsRead(const SaneOptions& O, int Status) {
  if (Status != SANE_STATUS_GOOD) return Fail(TwainErrorMessage(Status));
  FOptions = O;
  auto fill = [](TComboBox* c, const vn::devices::SaneStringOption& o) {
    c->Items()->Clear();
    for (const std::string& v : o.Values) c->Items()->Add(FromUtf8(v));
    if (o.Values.empty() && o.Present) c->Items()->Add(FromUtf8(o.Value));
    const auto at = std::find(o.Values.begin(), o.Values.end(), o.Value);
    c->SetItemIndex(at == o.Values.end() ? (c->Items()->Count() ? 0 : -1) : int(at - o.Values.begin()));
    c->SetTag(o.Present ? 0 : 1);
  };
  fill(cmbSource, O.Source);
  fill(cmbMode, O.Mode);

  FResolutions.clear();
  cmbResolution->Items()->Clear();
  const vn::devices::SaneNumberOption& r = O.Resolution;
  if (r.Present) {
    if (!r.Values.empty()) {
      FResolutions = r.Values;
    } else {
      for (double v : kCommonResolutions)
        if (v >= r.Min && v <= r.Max) FResolutions.push_back(r.Nearest(v));
      FResolutions.push_back(r.Value);
    }
    std::sort(FResolutions.begin(), FResolutions.end());
    FResolutions.erase(std::unique(FResolutions.begin(), FResolutions.end()), FResolutions.end());
    for (double v : FResolutions) cmbResolution->Items()->Add(NumberText(v));
    const auto at = std::find(FResolutions.begin(), FResolutions.end(), r.Value);
    cmbResolution->SetItemIndex(int(at - FResolutions.begin()) % int(FResolutions.size()));
  }
  cmbResolution->SetTag(r.Present ? 0 : 1);

  const bool area = O.Left.Present && O.Top.Present && O.Right.Present && O.Bottom.Present;
  auto range = [area](TExSpinEdit* s, const vn::devices::SaneNumberOption& o) {
    s->SetTag(area ? 0 : 1);
    if (!area) return s->SetText("");
    s->SetMinValue(int(std::ceil(o.Min)));
    s->SetMaxValue(int(std::floor(o.Max)));
    s->SetValue(int(std::lround(o.Value)));
  };
  range(seLeft, O.Left);
  range(seTop, O.Top);
  range(seRight, O.Right);
  range(seBottom, O.Bottom);
  SetBusy(false);
  lblMsg->SetCaption("設定を確かめて「取り込み」を押してください。"_sj);
}

TScanSettings TfrmTwain::Settings() const {
  TScanSettings s;
  if (FOptions.Mode.Present && cmbMode->ItemIndex() >= 0)
    s.Mode = vn::SjisToUtf8(cmbMode->Items()->Strings(cmbMode->ItemIndex()));
  if (FOptions.Source.Present && cmbSource->ItemIndex() >= 0)
    s.Source = vn::SjisToUtf8(cmbSource->Items()->Strings(cmbSource->ItemIndex()));
  const int r = cmbResolution->ItemIndex();
  s.Resolution = r >= 0 && r < int(FResolutions.size()) ? FResolutions[std::size_t(r)] : FOptions.Resolution.Value;
  s.HasArea = seLeft->Tag() == 0 && FOptions.Left.Present;
  if (s.HasArea) {
    // Corners given the wrong way round still mean the same area.
    s.Left = std::min(seLeft->Value(), seRight->Value());
    s.Right = std::max(seLeft->Value(), seRight->Value());
    s.Top = std::min(seTop->Value(), seBottom->Value());
    s.Bottom = std::max(seTop->Value(), seBottom->Value());
  }
  return s;
}

void TfrmTwain::btnPreviewClick() {
  if (FBusy || !TwainManager().SourceOpen()) return;
  TScanSettings s = Settings();
  s.Preview = true;
  if (FOptions.Left.Present && FOptions.Right.Present && FOptions.Top.Present && FOptions.Bottom.Present) {
    s.HasArea = true;
    s.Left = FOptions.Left.Min, s.Top = FOptions.Top.Min;
    s.Right = FOptions.Right.Max, s.Bottom = FOptions.Bottom.Max;
    // The whole bed at about the panel's size.
    const double inches = std::max(1.0, std::max(s.Right - s.Left, s.Bottom - s.Top)) / 25.4;
    s.Resolution = std::max(1.0, ipPreview->Width() / inches);
  } else {
    s.Resolution = FOptions.Resolution.Min;
  }
  SetBusy(true);
  lblMsg->SetCaption("プレビューを読み取っています..."_sj);
  TwainManager().Preview(
      s, FAlive,
      [this](const vn::Dib* Image, int Status, const AnsiString& Error) {
        SetBusy(false);
        if (Image) {
          TBitmap bitmap;
          bitmap.SetHandle(std::make_shared<vn::Dib>(*Image));
          ipPreview->Picture().SetGraphic(&bitmap);
          lblMsg->SetCaption("設定を確かめて「取り込み」を押してください。"_sj);
        } else if (TransferResultOf(SANE_Status(Status)) != trCancelled) {
          lblMsg->SetCaption(Error.empty() ? TwainErrorMessage(Status) : Error);
        }
      },
      [this](int64_t Done, int64_t Total) { Progress(Done, Total); });
}

void TfrmTwain::btnScanClick() {
  if (FBusy || !TwainManager().SourceOpen()) return;
  const TScanSettings s = Settings();
  SetBusy(true);
  lblMsg->SetCaption("画像を取り込んでいます..."_sj);
  Twain1->Acquire(s);
}

void TfrmTwain::btnCancelClick() {
  try {
    TwainManager().CloseSource();
  } catch (const Exception&) {
    AppShowMessage("TWAINのクローズに失敗しました!!"_sj);
  }
  SetModalResult(mrCancel);
}

void TfrmTwain::TransferFromStream(TStream* Stream, bool Cancelled) {
  if (Cancelled || !Stream) return;
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->LoadFromStream(*Stream);
  FPicture->SetGraphicOwned(std::move(bitmap));
}

void TfrmTwain::Progress(int64_t Done, int64_t Total) {
  if (Total <= 0) {
    pbProgress->SetPosition((pbProgress->Position() + 50) % 1000);  // a hand scanner: only that it moves
    return;
  }
  pbProgress->SetPosition(int(std::min<int64_t>(1000, Done * 1000 / Total)));
}
