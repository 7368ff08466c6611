/*
 * Lets the user choose printer, paper, orientation and the Canon or Epson driver options, all on
 * one printer configuration that the dialog shares with its two maker panels. A change of paper,
 * orientation or panel option ends in ApplyControls, which writes the mode, has it validated, lets
 * the available panel commit and then reads everything back through Refresh. Updating flags keep
 * the values set by Refresh from starting that round again. Picking another printer replaces the
 * configuration, and closing with OK applies it to the printer.
 */
#include "printing/printer_setting_dialog.h"

#include <algorithm>

#include "base/app_frame.h"
#include "base/controls/form_setup.h"
#include "base/controls/image_pack_controls.h"
#include "base/controls/watch_cursor.h"
#include "graphics/skin_resources.h"
#include "platform/printing/devmode.h"
#include "platform/printing/printer.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/range_controls.h"
#include "platform/vcl/std_controls.h"
#include "printing/printer_util.h"
#include "printing/status.h"

using vn::printing::CheckStatus;
using vn::printing::DevModeA;

VN_PUBLISHED(TframeCanonPrinterSetting) {}
VN_PUBLISHED(TframeEpsonPrinterSetting) {}
VN_PUBLISHED(TfrmPrinterSetting) {}

namespace {

// Item numbers for the Canon driver interface. The borderless job adjuster asks for the same item
// 21, so kBorderless must stay in step with it.
constexpr int kCartridge = 3, kMedia = 4, kQuality = 5, kBorderless = 21, kBorderlessMedia = 24;
constexpr int kHelpContext = 5065;

// A control type without SetCaption still compiles; its Caption argument is then ignored.
template <class T>
T* Make(TComponent* Owner, TWinControl* Parent, const char* Name, const AnsiString& Caption, int X, int Y, int W,
        int H) {
  auto* c = new T(Owner);
  c->SetName(Name);
  c->SetParent(Parent);
  c->SetBounds(X, Y, W, H);
  if constexpr (requires { c->SetCaption(Caption); }) c->SetCaption(Caption);
  return c;
}

TComboBox* List(TComponent* Owner, TWinControl* Parent, const char* Name, int X, int Y, int W) {
  auto* c = Make<TComboBox>(Owner, Parent, Name, "", X, Y, W, 26);
  c->SetStyle(csDropDownList);
  return c;
}

TLabel* TextLabel(TComponent* Owner, TWinControl* Parent, const AnsiString& Text, int X, int Y, int W) {
  auto* l = new TLabel(Owner);
  l->SetParent(Parent);
  l->SetCaption(Text);
  l->SetBounds(X, Y, W, 20);
  return l;
}

// Items replaced only when their text changed, so that an open list is not disturbed.
void SetItems(TComboBox* Combo, const AnsiString& Text, int Index) {
  if (Combo->Items()->Text() != Text) Combo->Items()->SetText(Text);
  // Compared after the text, because replacing the items drops the old selection. An Index of -1
  // leaves nothing selected.
  if (Combo->ItemIndex() != Index) Combo->SetItemIndex(Index);
}

// A missing value gives -1, which is also a combo box's number for no selection, so the result can
// go straight into SetItems.
int IndexIn(const std::vector<int>& Values, int Value) {
  auto it = std::find(Values.begin(), Values.end(), Value);
  return it == Values.end() ? -1 : int(it - Values.begin());
}

IPtr<IqDeviceMode> Mode(IqPrinterConfiguration* Config) {
  IPtr<IqDeviceMode> m;
  CheckStatus(Config->GetDeviceMode(m));
  return m;
}

// Takes a new copy of the mode on each call, so the answer includes changes made since the last
// one.
int16_t ModeShort(IqPrinterConfiguration* Config, int Offset) {
  std::vector<uint8_t> bytes = DevModeBytes(Mode(Config).get());
  return DevModeA(bytes).Short(Offset);
}

// A configuration of the same printer on a copy of the working mode, for trying a change.
IPtr<IqPrinterConfiguration> TestConfiguration(IqPrinterConfiguration* Config) {
  AnsiString device, port;
  Config->GetDeviceName(device);
  Config->GetPort(port);
  IPtr<IqPrinterConfiguration> test;
  OpenPrinterConfiguration(device, port, test);
  // Without this the trial would start from the mode that opening the printer gave, not from the
  // choices still pending in the dialog.
  CheckStatus(Mode(test.get())->Assign(Mode(Config).get()));
  return test;
}

}  // namespace

// --- Canon ------------------------------------------------------------------------

TframeCanonPrinterSetting::TframeCanonPrinterSetting(TComponent* Owner) : TPanel(Owner) {
  SetName("frameCanon");
  SetBevelOuter(bvNone);
  SetCaption("");
  TextLabel(this, this, "カートリッジ:"_sj, 8, 10, 110);
  cmbCartridge = List(this, this, "cmbCartridge", 120, 6, 280);
  TextLabel(this, this, "用紙種類:"_sj, 8, 42, 110);
  cmbMediaType = List(this, this, "cmbMediaType", 120, 38, 280);
  TextLabel(this, this, "印字品質:"_sj, 8, 74, 110);
  cmbQuality = List(this, this, "cmbQuality", 120, 70, 280);
  chkEdgeToEdge = Make<TCheckBox>(this, this, "chkEdgeToEdge", "フチなし印刷"_sj, 120, 102, 280, 22);
  for (TComboBox* c : {cmbCartridge, cmbMediaType, cmbQuality}) c->SetOnChange([this](TObject*) { Changed(); });
  // In the VCL, setting Checked from code also fires OnClick; Changed tests FUpdating so that a
  // Refresh is not taken for a user's click.
  chkEdgeToEdge->SetOnClick([this](TObject*) { Changed(); });
}

void TframeCanonPrinterSetting::SetConfiguration(IqPrinterConfiguration* Config) {
  FConfig = Config;
  FExt = nullptr;
  if (Config) CreateCanonExtDDI(Config, FExt);
  // Emptying the remembered state makes the next Refresh compare the new printer with nothing, not
  // with the values of the previous one.
  FData = {};
}

void TframeCanonPrinterSetting::SetAllowBorderless(bool Value) {
  FAllowBorderless = Value;
  Refresh();
}

// A missing extension, a failed query and a plain no from the driver all count as not available.
bool TframeCanonPrinterSetting::IsAvailable() const {
  bool available = false;
  return FExt && SUCCEEDED(FExt->IsAvailable(available)) && available;
}

void TframeCanonPrinterSetting::Changed() {
  if (!FUpdating && OnChanged) OnChanged(this);
}

// Turns borderless on in a trial copy and sees whether the driver moves to another paper. If code
// 9 is still 9 afterwards the answer is true; if it became another code, borderless would change
// the user's paper and the answer is false. FConfig must be set, which Refresh ensures by testing
// IsAvailable first.
bool TframeCanonPrinterSetting::BorderlessKeepsPaper() const {
  IPtr<IqPrinterConfiguration> test = TestConfiguration(FConfig.get());
  IPtr<IqCanonExtDDI> ext;
  CreateCanonExtDDI(test.get(), ext);
  bool ok = false;
  CheckStatus(ext->SetValue(kBorderless, 1, true, ok));
  return ModeShort(test.get(), vn::printing::dmoPaperSize) == ModeShort(FConfig.get(), vn::printing::dmoPaperSize);
}

// The whole state is gathered in d before any control is touched, so a query that raises leaves
// both the display and FData as they were.
void TframeCanonPrinterSetting::Refresh() {
  if (!IsAvailable()) return;
  TCanonData d;
  int current = 0, count = 0;
  CheckStatus(FExt->GetQualityValues(d.QualityValues));
  CheckStatus(FExt->GetValues(kCartridge, d.CartridgeValues));
  std::vector<int> media;
  CheckStatus(FExt->GetValues(kMedia, media));
  CheckStatus(FExt->GetNames(kCartridge, d.CartridgeNames));
  WideString mediaNames;
  CheckStatus(FExt->GetNames(kMedia, mediaNames));
  AnsiString quality;
  // The quality names arrive as Shift_JIS while the other lists are wide, so they are converted
  // for storage.
  CheckStatus(FExt->GetQualityNames(quality));
  d.QualityNames = vn::SjisToWide(quality);
  int borderless = 0;
  CheckStatus(FExt->GetValue(kBorderless, borderless));
  // While borderless is on only the media that allow it are offered; names and values stay aligned.
  std::vector<int> allowed;
  CheckStatus(FExt->GetValues(kBorderlessMedia, allowed));
  // Start of the next name. Each value uses up one line even when its medium is skipped; otherwise
  // later names would slide onto the wrong values. With "A", "B" and "C" for 1, 2 and 3, the
  // position runs 0, 3, 6, and if 2 is not allowed the lists become "A", "C" and 1, 3.
  std::size_t at = 0;
  for (int v : media) {
    const std::size_t end = mediaNames.find(u"\r\n", at);
    const WideString line = mediaNames.substr(at, end == WideString::npos ? WideString::npos : end - at);
    // Stops at the end of the text, so if there are more values than names the remaining ones get
    // an empty line and the lists keep equal length.
    at = end == WideString::npos ? mediaNames.size() : end + 2;
    if (borderless == 1 && IndexIn(allowed, v) < 0) continue;
    d.MediaValues.push_back(v);
    d.MediaNames += line + u"\r\n";
  }
  CheckStatus(FExt->GetValue(kQuality, current));
  d.QualityIndex = IndexIn(d.QualityValues, current);
  CheckStatus(FExt->GetValue(kCartridge, current));
  d.CartridgeIndex = IndexIn(d.CartridgeValues, current);
  // Must stay the last of these reads: the borderless test below uses current again and expects
  // the medium in it.
  CheckStatus(FExt->GetValue(kMedia, current));
  d.MediaIndex = IndexIn(d.MediaValues, current);
  CheckStatus(FExt->GetCount(kBorderless, count));
  if (FAllowBorderless && count != 0) {
    d.BorderlessVisible = true;
    d.Borderless = borderless;
    // The medium is tested first, which spares opening a trial configuration when it already rules
    // borderless out.
    d.BorderlessEnabled = IndexIn(allowed, current) >= 0 && BorderlessKeepsPaper();
  }
  if (d == FData) return;
  FUpdating = true;
  try {
    SetItems(cmbQuality, vn::WideToSjis(d.QualityNames), d.QualityIndex);
    SetItems(cmbCartridge, vn::WideToSjis(d.CartridgeNames), d.CartridgeIndex);
    SetItems(cmbMediaType, vn::WideToSjis(d.MediaNames), d.MediaIndex);
    chkEdgeToEdge->SetVisible(d.BorderlessVisible);
    chkEdgeToEdge->SetEnabled(d.BorderlessEnabled);
    chkEdgeToEdge->SetChecked(d.Borderless != 0);
  } catch (...) {
    // Lowered on the failing path too; if it stayed up, Changed would ignore the user from then
    // on.
    FUpdating = false;
    throw;
  }
  FUpdating = false;
  // Stored only after the controls are set, so an update that broke off is tried again by the next
  // Refresh.
  FData = d;
}

// Turns list positions back into driver values through FData, so the lists on screen must be those
// of the last Refresh.
void TframeCanonPrinterSetting::Commit() {
  if (!IsAvailable()) return;
  bool ok = false;
  const std::pair<TComboBox*, std::pair<int, const std::vector<int>*>> items[] = {
      {cmbCartridge, {kCartridge, &FData.CartridgeValues}},
      {cmbMediaType, {kMedia, &FData.MediaValues}},
      {cmbQuality, {kQuality, &FData.QualityValues}}};
  for (const auto& [combo, item] : items) {
    const int index = combo->ItemIndex();
    // With nothing selected the item is skipped and the driver keeps its present value.
    if (index >= 0 && index < int(item.second->size()))
      CheckStatus(FExt->SetValue(item.first, (*item.second)[std::size_t(index)], true, ok));
  }
  int count = 0;
  CheckStatus(FExt->GetCount(kBorderless, count));
  if (FAllowBorderless && count == 2)
    CheckStatus(FExt->SetValue(kBorderless, chkEdgeToEdge->Checked() ? 1 : 0, true, ok));
}

// --- Epson ------------------------------------------------------------------------

namespace {
// The frame's borderless source for a source: the automatic feed and the roll.
int EpsonFrameTarget(int Source, bool On) {
  // Either member of a pair is accepted, so repeating a request changes nothing: 7 with On gives
  // 259, and 259 with On gives 259 again.
  switch (Source) {
    case 7:
    case 259: return On ? 259 : 7;
    case 256:
    case 257: return On ? 257 : 256;
    // Zero tells the caller that this source has no borderless partner, and the mode is then left
    // alone.
    default: return 0;
  }
}

// The order matters: the new source goes from the extension into the device mode, the mode is
// validated, and the extension is reopened so that later queries start from the validated mode.
void SetEpsonBorderlessSource(IqPrinterConfiguration* Config, IqEpsonEPDI* Ext, bool On) {
  int16_t source = 7;
  CheckStatus(Ext->GetPaperSource(source));
  const int target = EpsonFrameTarget(source, On);
  if (!target) return;
  // An unchanged source skips only the write; validation, reopening and the roll marking below
  // still take place.
  if (target != source) {
    CheckStatus(Ext->SetPaperSource(int16_t(target)));
    CheckStatus(Ext->UpdateDevMode());
  }
  CheckStatus(Config->ValidateDeviceMode());
  CheckStatus(Ext->Reopen());
  int level = 0;
  CheckStatus(Ext->GetCommandLevel(205, level));
  // Needed for the borderless roll only, and done only if the driver reports a positive level for
  // command 205.
  if (target == 257 && level > 0) MarkEpsonRollBorderless(Ext);
}
}  // namespace

TframeEpsonPrinterSetting::TframeEpsonPrinterSetting(TComponent* Owner) : TPanel(Owner) {
  SetName("frameEpson");
  SetBevelOuter(bvNone);
  SetCaption("");
  TextLabel(this, this, "用紙種類:"_sj, 8, 10, 110);
  cmbMedia = List(this, this, "cmbMedia", 120, 6, 280);
  pnlQuality = Make<TPanel>(this, this, "pnlQuality", "", 8, 38, 400, 58);
  pnlQuality->SetBevelOuter(bvNone);
  TextLabel(this, pnlQuality, "きれい"_sj, 0, 34, 80);
  auto* fast = TextLabel(this, pnlQuality, "はやい"_sj, 312, 34, 80);
  fast->SetAlignment(taRightJustify);
  tbarQuality = Make<TTrackBar>(this, pnlQuality, "tbarQuality", "", 0, 0, 392, 32);
  tbarQuality->SetFrequency(1);
  lblNoSelection = Make<TLabel>(this, this, "lblNoSelection", "この用紙種類には選択できる推奨設定がありません"_sj,
                                8, 56, 400, 20);
  // It lies under pnlQuality and pnlCustomSetting, so its text comes into view only when both
  // panels are hidden.
  lblNoSelection->SendToBack();
  pnlCustomSetting = Make<TPanel>(this, this, "pnlCustomSetting", "", 0, 36, 410, 64);
  pnlCustomSetting->SetBevelOuter(bvNone);
  pnlCustomSetting->SetVisible(false);
  lblMedia = Make<TLabel>(this, pnlCustomSetting, "lblMedia", "", 8, 4, 392, 20);
  // One sentence a line: the label breaks lines at spaces only.
  TextLabel(this, pnlCustomSetting, "詳細設定されています。"_sj, 8, 26, 392);
  TextLabel(this, pnlCustomSetting, "プロパティボタンを押して設定変更してください。"_sj, 8, 44, 392);
  chkEdgeToEdge = Make<TCheckBox>(this, this, "chkEdgeToEdge", "フチなし印刷"_sj, 120, 102, 280, 22);
  cmbMedia->SetOnChange([this](TObject*) { Changed(); });
  chkEdgeToEdge->SetOnClick([this](TObject*) { Changed(); });
  tbarQuality->SetOnChange([this](TObject*) {
    // Position changes that match the quality last shown are dropped, which spares a round trip
    // through the driver.
    if (tbarQuality->Position() != FData.Quality) Changed();
  });
}

void TframeEpsonPrinterSetting::SetConfiguration(IqPrinterConfiguration* Config) {
  FConfig = Config;
  FExt = nullptr;
  if (Config) CreateEPDI(Config, FExt);
  FData = {};
}

void TframeEpsonPrinterSetting::SetAllowBorderless(bool Value) {
  FAllowBorderless = Value;
  Refresh();
}

// A positive level for command 70 is what marks the printer as one this panel can handle.
bool TframeEpsonPrinterSetting::IsAvailable() const {
  int level = 0;
  return FExt && SUCCEEDED(FExt->GetCommandLevel(70, level)) && level > 0;
}

void TframeEpsonPrinterSetting::Changed() {
  if (!FUpdating && OnChanged) OnChanged(this);
}

bool TframeEpsonPrinterSetting::BorderlessAvailable() const {
  int16_t source = 7;
  CheckStatus(FExt->GetPaperSource(source));
  // The same pairing as EpsonFrameTarget with On, so the two must be changed together. A source
  // outside the pairs gives 0, and the result is false.
  const int partner = source == 7 || source == 259 ? 259 : source == 256 || source == 257 ? 257 : 0;
  std::vector<int> bins;
  CheckStatus(FExt->GetPaperSourceRange(bins));
  return partner && IndexIn(bins, partner) >= 0;
}

// Makes the switch on a trial copy and asks for two things: the medium in use must still be in the
// driver's list and the paper code must be unchanged. The medium is read from FExt, the working
// mode, while the list comes from ext, the trial one.
bool TframeEpsonPrinterSetting::BorderlessKeepsMediaAndPaper() const {
  IPtr<IqPrinterConfiguration> test = TestConfiguration(FConfig.get());
  IPtr<IqEpsonEPDI> ext;
  CreateEPDI(test.get(), ext);
  SetEpsonBorderlessSource(test.get(), ext.get(), true);
  TEpdmRecommended setting;
  CheckStatus(FExt->GetRecommendedSetting(setting));
  std::vector<int> media;
  CheckStatus(ext->GetMediaRange(media));
  return IndexIn(media, setting.Media) >= 0 &&
         ModeShort(test.get(), vn::printing::dmoPaperSize) == ModeShort(FConfig.get(), vn::printing::dmoPaperSize);
}

void TframeEpsonPrinterSetting::Refresh() {
  if (!IsAvailable()) return;
  FUpdating = true;
  try {
    // The mode may have been changed elsewhere, by ApplyControls or the driver's property dialog,
    // so the extension is reopened before it is asked for anything.
    CheckStatus(FExt->Reopen());
    TEpsonData d;
    TEpdmRecommended setting;
    CheckStatus(FExt->GetRecommendedSetting(setting));
    CheckStatus(FExt->GetMediaRange(d.MediaValues));
    // Names are added in the order of MediaValues, so one index serves both the combo box and the
    // values.
    for (int code : d.MediaValues) {
      AnsiString name;
      CheckStatus(FExt->GetMediaName(code, name));
      d.MediaNames += name + "\r\n";
    }
    d.MediaIndex = IndexIn(d.MediaValues, setting.Media);
    CheckStatus(FExt->GetQualityLevels(d.QualityMax));
    // Quality 0 stands for the driver's detailed setting, which is how a mode other than 1 is
    // shown.
    d.Quality = setting.Mode == 1 ? setting.Quality : 0;
    if (FAllowBorderless && BorderlessAvailable()) {
      d.BorderlessVisible = true;
      int16_t source = 7;
      CheckStatus(FExt->GetPaperSource(source));
      d.PaperSource = source;
      d.BorderlessEnabled = BorderlessKeepsMediaAndPaper();
    }
    if (!(d == FData)) {
      SetItems(cmbMedia, d.MediaNames, d.MediaIndex);
      if (d.QualityMax != FData.QualityMax) {
        // The range is set before the position, which a track bar would otherwise clip to the old
        // limits. A maximum of 0 is raised to 1, giving the range 1 to 1.
        tbarQuality->SetMin(1);
        tbarQuality->SetMax(std::max(1, d.QualityMax));
      }
      if (tbarQuality->Position() != d.Quality) tbarQuality->SetPosition(d.Quality);
      // Chooses among three displays. A maximum of 5 with quality 3 shows the track bar; quality 0
      // shows the detailed-setting panel; a maximum of 1 with quality 1 hides both and uncovers
      // lblNoSelection.
      const bool quality = tbarQuality->Max() != 1 && d.Quality != 0;
      pnlQuality->SetVisible(quality);
      if (quality) {
        pnlCustomSetting->SetVisible(false);
      } else if (d.Quality == 0) {
        // The driver is in its detailed setting: only its properties change it.
        lblMedia->SetCaption(d.MediaIndex >= 0 ? cmbMedia->Items()->Strings(d.MediaIndex) : AnsiString());
        pnlCustomSetting->SetVisible(true);
      } else {
        pnlCustomSetting->SetVisible(false);
      }
      chkEdgeToEdge->SetVisible(d.BorderlessVisible);
      chkEdgeToEdge->SetEnabled(d.BorderlessEnabled);
      // These are the two sources EpsonFrameTarget gives for borderless on.
      chkEdgeToEdge->SetChecked(d.PaperSource == 259 || d.PaperSource == 257);
      FData = d;
    }
  } catch (...) {
    FUpdating = false;
    throw;
  }
  FUpdating = false;
}

void TframeEpsonPrinterSetting::Commit() {
  if (!IsAvailable() || FUpdating) return;
  CheckStatus(FExt->Reopen());
  // Comes before the recommended setting is read, because switching the source validates the mode
  // and reopens the extension, and a setting read earlier could be out of date.
  if (FData.BorderlessVisible) SetEpsonBorderlessSource(FConfig.get(), FExt.get(), chkEdgeToEdge->Checked());
  TEpdmRecommended setting;
  CheckStatus(FExt->GetRecommendedSetting(setting));
  // In the detailed setting, medium and quality belong to the driver's property dialog and are not
  // overwritten; a source switched above stays.
  if (setting.Mode != 1) return;
  const int index = cmbMedia->ItemIndex();
  // Without a valid selection the medium just read from the driver is written back unchanged.
  if (index >= 0 && index < int(FData.MediaValues.size()))
    setting.Media = int16_t(FData.MediaValues[std::size_t(index)]);
  setting.Quality = int16_t(tbarQuality->Position());
  CheckStatus(FExt->SetRecommendedSetting(setting));
  CheckStatus(FExt->UpdateDevMode());
}

// --- the dialog -------------------------------------------------------------------

TfrmPrinterSetting::TfrmPrinterSetting(TComponent* Owner)
    : TForm(Owner), FPrinterNames(std::make_unique<TStringList>()) {
  SetName("frmPrinterSetting");
  SetCaption("プリンタの設定"_sj);
  SetBorderStyle(bsDialog);
  SetPosition(poMainFormCenter);
  SetHelpContext(kHelpContext);
  SetClientSize(468, 462);
  // Shows the wait cursor until the constructor returns, as building the dialog includes queries
  // to the driver.
  IPtr<IUnknown> watch = ShowWatchCursor();

  ipPrinterSetting = new TMatrixImagePack(this);
  ipPrinterSetting->SetName("ipPrinterSetting");
  ipPrinterSetting->SetCountCol(3);
  ipPrinterSetting->ImageLoader().SetResFile(vn::graphics::skin::ImagesResFile);
  ipPrinterSetting->ImageLoader().SetResType("RT_BITMAP");
  ipPrinterSetting->ImageLoader().SetResName(vn::graphics::skin::names::PrinterSetting);
  try {
    ipPrinterSetting->Loaded();
  } catch (const Exception&) {
    // Without the pack file the dialog works without its pictures.
  }

  gbPrinter = Make<TGroupBox>(this, this, "gbPrinter", "プリンタ"_sj, 8, 8, 452, 96);
  TextLabel(this, gbPrinter, "プリンタ名:"_sj, 12, 28, 80);
  cmbPrinter = List(this, gbPrinter, "cmbPrinter", 92, 24, 246);
  btnProperty = Make<TButton>(this, gbPrinter, "btnProperty", "プロパティ..."_sj, 346, 23, 96, 28);
  TextLabel(this, gbPrinter, "場所:"_sj, 12, 62, 80);
  lblPort = Make<TLabel>(this, gbPrinter, "lblPort", "", 92, 62, 350, 20);

  gbPaper = Make<TGroupBox>(this, this, "gbPaper", "用紙"_sj, 8, 110, 452, 104);
  cmbPaper = List(this, gbPaper, "cmbPaper", 12, 28, 246);
  gbOrientation = Make<TGroupBox>(this, gbPaper, "gbOrientation", "印刷の向き"_sj, 270, 16, 172, 80);
  rbPortrait = Make<TRadioButton>(this, gbOrientation, "rbPortrait", "縦"_sj, 12, 24, 60, 22);
  rbLandscape = Make<TRadioButton>(this, gbOrientation, "rbLandscape", "横"_sj, 12, 50, 60, 22);
  // Both pictures occupy the same rectangle, so just one of them may be visible at a time.
  imgPortrait = Make<TImage>(this, gbOrientation, "imgPortrait", "", 92, 16, 64, 60);
  imgLandscape = Make<TImage>(this, gbOrientation, "imgLandscape", "", 92, 16, 64, 60);
  for (auto [image, cell] : {std::pair{imgPortrait, 1}, std::pair{imgLandscape, 2}}) {
    image->SetCenter(true);
    // A cell the pack does not have leaves the image empty.
    if (!ipPrinterSetting->IsInvalidIndex(cell)) ipPrinterSetting->GetImage(image->Picture(), cell);
  }

  gbCanonSetting = Make<TGroupBox>(this, this, "gbCanonSetting", "ぽてりん印刷設定"_sj, 8, 220, 452, 170);
  Notebook1 = Make<TNotebook>(this, gbCanonSetting, "Notebook1", "", 12, 24, 428, 136);
  TStringList pages;
  // Refresh selects a page by these texts while the frames below are placed by position, so both
  // spelling and order count.
  pages.SetText("Canon\r\nEpson\r\nOther");
  Notebook1->SetPages(&pages);
  frameCanon = new TframeCanonPrinterSetting(this);
  frameCanon->SetParent(Notebook1->Page(0));
  frameCanon->SetAlign(alClient);
  frameEpson = new TframeEpsonPrinterSetting(this);
  frameEpson->SetParent(Notebook1->Page(1));
  frameEpson->SetAlign(alClient);
  TextLabel(this, Notebook1->Page(2), "このプリンタではぽてりん印刷設定をご使用になれません。"_sj, 8, 12, 410);
  TextLabel(this, Notebook1->Page(2), "プロパティボタンを押して設定変更をしてください。"_sj, 8, 34, 410);

  imgPicture = Make<TImage>(this, this, "imgPicture", "", 8, 394, 64, 64);
  imgPicture->SetCenter(true);
  if (!ipPrinterSetting->IsInvalidIndex(0)) ipPrinterSetting->GetImage(imgPicture->Picture(), 0);
  // OK starts at 256 and Cancel at 360, which leaves 8 between the buttons and 12 to the right
  // edge.
  btnOK = Make<TButton>(this, this, "btnOK", "OK", 468 - 2 * (96 + 8) - 4, 418, 96, 30);
  btnOK->SetDefault(true);
  btnOK->SetModalResult(mrOk);
  btnCancel = Make<TButton>(this, this, "btnCancel", "キャンセル"_sj, 468 - 96 - 12, 418, 96, 30);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);

  cmbPrinter->SetOnChange([this](TObject*) {
    if (!FUpdating && cmbPrinter->ItemIndex() >= 0)
      PickPrinter(cmbPrinter->Items()->Strings(cmbPrinter->ItemIndex()));
  });
  cmbPaper->SetOnChange([this](TObject*) { ApplyControls(); });
  rbPortrait->SetOnClick([this](TObject*) {
    ShowOrientation(true);
    ApplyControls();
  });
  rbLandscape->SetOnClick([this](TObject*) {
    ShowOrientation(false);
    ApplyControls();
  });
  frameCanon->OnChanged = [this](TObject*) { ApplyControls(); };
  frameEpson->OnChanged = [this](TObject*) {
    if (!frameEpson->Updating()) ApplyControls();
  };
  btnProperty->SetOnClick([this](TObject*) {
    if (!FConfig) return;
    bool ok = false;
    CheckStatus(FConfig->ShowProperties(this, ok));
    // Refresh, not ApplyControls: the controls still hold the values from before the property
    // dialog and would overwrite what the user chose there.
    if (ok) {
      CheckStatus(FConfig->ValidateDeviceMode());
      Refresh();
    }
  });
  // The system announces no change of its printers: the list is checked whenever the dialog comes back.
  SetOnActivate([this](TObject*) { DevicesChanged(); });

  IPtr<IqPrinterConfiguration> config;
  GetPrinterConfiguration(config);
  // The configuration comes first because FillPrinters selects its device, and Refresh then shows
  // the port of the selected name.
  SetConfiguration(config);
  FillPrinters();
  Refresh();
  InitializeForm(this);
}

TfrmPrinterSetting::~TfrmPrinterSetting() = default;

// The dialog and both panels must change over together, or a panel would go on committing to the
// previous printer's mode.
void TfrmPrinterSetting::SetConfiguration(IPtr<IqPrinterConfiguration> Config) {
  FConfig = std::move(Config);
  frameCanon->SetConfiguration(FConfig.get());
  frameEpson->SetConfiguration(FConfig.get());
}

void TfrmPrinterSetting::FillPrinters() {
  // Keeps the handler of cmbPrinter from taking the selection set here for the user's choice.
  FUpdating = true;
  FPrinterNames->Clear();
  GetUsablePrinterNames(FPrinterNames.get());
  FPrinterNames->Sort();
  cmbPrinter->Items()->Assign(*FPrinterNames);
  AnsiString device;
  if (FConfig) FConfig->GetDeviceName(device);
  int index = FPrinterNames->IndexOf(device);
  // The configured device is preferred, then the program's current printer; position 0 is used
  // only when there is no current printer. A current printer missing from the list gives -1, and
  // nothing is selected.
  if (index < 0) {
    const int current = Printer()->PrinterIndex();
    index = current >= 0 && current < Printer()->Printers()->Count()
                ? FPrinterNames->IndexOf(Printer()->Printers()->Strings(current))
                : 0;
  }
  if (index >= 0 && index < FPrinterNames->Count()) cmbPrinter->SetItemIndex(index);
  FUpdating = false;
}

void TfrmPrinterSetting::SetPaperSetting(IqPaperPrintSetting* Setting, const TPrintSettingData& Data,
                                         bool AllowBorderless) {
  FSetting = Setting;
  FData = Data;
  // Roll paper rules out borderless on the Canon panel only; the Epson panel has a borderless
  // source for the roll.
  frameCanon->SetAllowBorderless(AllowBorderless && !Data.RollPaper);
  frameEpson->SetAllowBorderless(AllowBorderless);
}

// Repaint draws the picture at once. The click handlers go straight on to the driver work in
// ApplyControls, and an ordinary paint message would have to wait for that.
void TfrmPrinterSetting::ShowOrientation(bool Portrait) {
  imgPortrait->SetVisible(Portrait);
  imgLandscape->SetVisible(!Portrait);
  (Portrait ? imgPortrait : imgLandscape)->Repaint();
}

void TfrmPrinterSetting::Refresh() {
  if (!FConfig) return;
  // The former value is put back at the end, not simply false, so a call made inside another
  // update does not release the handlers too early.
  const bool was = FUpdating;
  FUpdating = true;
  try {
    if (cmbPrinter->ItemIndex() >= 0)
      lblPort->SetCaption(GetPrinterPortName(cmbPrinter->Items()->Strings(cmbPrinter->ItemIndex())));
    IPtr<IqPrinterForm> forms;
    CheckStatus(FConfig->GetForms(forms));
    TStringList names;
    GetPaperFormNames(forms.get(), &names);
    if (cmbPaper->Items()->Text() != names.Text()) cmbPaper->Items()->Assign(names);
    int32_t index = -1;
    // An index into the forms is used as an index into cmbPaper, here and in ApplyControls, so
    // GetPaperFormNames must keep the forms' order and leave none out.
    CheckStatus(forms->IndexOfID(ModeShort(FConfig.get(), vn::printing::dmoPaperSize), index));
    if (index != -1) cmbPaper->SetItemIndex(index);
    const bool portrait = ModeShort(FConfig.get(), vn::printing::dmoOrientation) == DMORIENT_PORTRAIT;
    (portrait ? rbPortrait : rbLandscape)->SetChecked(true);
    imgPortrait->SetVisible(portrait);
    imgLandscape->SetVisible(!portrait);
    // Canon is asked before Epson, in the same order as in ApplyControls, so the page shown is the
    // one that gets committed.
    if (frameCanon->IsAvailable()) {
      frameCanon->Refresh();
      Notebook1->SetActivePage("Canon");
    } else if (frameEpson->IsAvailable()) {
      frameEpson->Refresh();
      Notebook1->SetActivePage("Epson");
    } else {
      Notebook1->SetActivePage("Other");
    }
  } catch (...) {
    FUpdating = was;
    throw;
  }
  FUpdating = was;
}

void TfrmPrinterSetting::ApplyControls() {
  if (FUpdating || !FConfig) return;
  IPtr<IqDeviceMode> mode = Mode(FConfig.get());
  std::vector<uint8_t> bytes = DevModeBytes(mode.get());
  // Writes into bytes only; the device mode sees nothing of it until LoadDevModeBytes.
  DevModeA dm(bytes);
  // With no paper selected the paper code stays as it was and only the orientation is written.
  if (cmbPaper->ItemIndex() >= 0) {
    IPtr<IqPrinterForm> forms;
    CheckStatus(FConfig->GetForms(forms));
    IPtr<IqFormInfo> form;
    int32_t id = 0;
    CheckStatus(forms->GetForm(cmbPaper->ItemIndex(), form));
    CheckStatus(form->GetID(id));
    dm.SetShort(vn::printing::dmoPaperSize, int16_t(id));
  }
  dm.SetShort(vn::printing::dmoOrientation, rbPortrait->Checked() ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE);
  LoadDevModeBytes(mode.get(), bytes);
  // Paper and orientation are validated before a panel commits, so that its options are set on a
  // mode that has been through the driver.
  CheckStatus(FConfig->ValidateDeviceMode());
  {
    IPtr<IUnknown> watch = ShowWatchCursor();
    if (frameCanon->IsAvailable())
      frameCanon->Commit();
    else if (frameEpson->IsAvailable())
      frameEpson->Commit();
  }
  // Reads the result back, as validation and the commit may have altered more than the control the
  // user touched.
  Refresh();
}

void TfrmPrinterSetting::PickPrinter(const AnsiString& Name) {
  IPtr<IUnknown> watch = ShowWatchCursor();
  // A printer that cannot be opened raises here; the previous one stays.
  IPtr<IqPrinterConfiguration> config;
  OpenPrinterConfiguration(Name, GetPrinterPortName(Name), config);
  SetConfiguration(config);
  // The new configuration starts without the caller's paper settings, so they are applied again
  // before the controls are read from it.
  if (FSetting) FSetting->Apply(FConfig.get(), FData);
  Refresh();
}

void TfrmPrinterSetting::DevicesChanged() {
  RefreshPrinterSelection();
  FillPrinters();
  AnsiString device;
  if (FConfig) FConfig->GetDeviceName(device);
  // While the configured printer is still listed only the list is renewed, and the user's pending
  // choices survive.
  if (IsPrinterListed(device)) return;
  const int current = Printer()->PrinterIndex();
  const AnsiString name = current >= 0 && current < Printer()->Printers()->Count()
                              ? Printer()->Printers()->Strings(current)
                              : AnsiString();
  // Falls back to the program's current printer, then to the first in the list; an empty list ends
  // here with the old configuration kept.
  int index = FPrinterNames->IndexOf(name);
  if (index < 0) index = 0;
  if (index >= FPrinterNames->Count()) return;
  // With the flag up, a change event cannot pick the printer as well; the call below does it once.
  FUpdating = true;
  cmbPrinter->SetItemIndex(index);
  FUpdating = false;
  PickPrinter(FPrinterNames->Strings(index));
}

void TfrmPrinterSetting::DoClose(TCloseAction& Action) {
  TForm::DoClose(Action);
  // The dialog's changes stay in the configuration until this point. Cancel or the window's close
  // box gives another modal result and skips the call.
  if (ModalResult() == mrOk && FConfig) CheckStatus(FConfig->ApplyToPrinter());
}

void ShowPrinterSetting(IqPaperPrintSetting* Setting, const TPrintSettingData& Data, bool AllowBorderless) {
  std::unique_ptr<TfrmPrinterSetting> form;
  {
    // The inner block ends the wait cursor before ShowModal, which does not return until the
    // dialog is closed.
    IPtr<IUnknown> watch = ShowWatchCursor();
    form = std::make_unique<TfrmPrinterSetting>();
    // Must precede ShowModal: until then the panels do not know whether borderless may be offered,
    // and a newly picked printer would get no paper setting.
    form->SetPaperSetting(Setting, Data, AllowBorderless);
  }
  form->ShowModal();
}
