/*
 * Turns a printer's PPD options into a scrolling form of drop-down lists, and the user's picks
 * into a device mode. ShowPrinterProperties loads the current choices, builds the form over them
 * and runs it. Each list writes its pick straight into the shared TPrinterProperties, and the
 * driver merges the picks after OK. The other lists are not refreshed after a pick, so a
 * constraint shows its effect in the resulting mode, not in the open form.
 */
#include "platform/printing/properties_dialog.h"

#include <algorithm>

#include "platform/rtl/format.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/scroll_box.h"
#include "platform/vcl/std_controls.h"

namespace vn::printing {

TPrinterProperties::TPrinterProperties(const PrinterDriver& driver, const std::vector<uint8_t>& devMode)
    : FDriver(driver), FDevMode(devMode), FChoices(driver.Choices(devMode)) {}

// Also -1 when the stored choice is missing from the option's list.
int TPrinterProperties::ChoiceIndex(const std::string& option) const {
  const PrinterOption* o = FDriver.Ppd().FindOption(option);
  auto it = FChoices.find(option);
  if (!o || it == FChoices.end()) return -1;
  for (std::size_t i = 0; i < o->Choices.size(); ++i)
    if (o->Choices[i].Key == it->second) return int(i);
  return -1;
}

// An index outside the list, such as the -1 of a list without a selection, keeps the earlier
// choice.
void TPrinterProperties::Choose(const std::string& option, int choiceIndex) {
  const PrinterOption* o = FDriver.Ppd().FindOption(option);
  if (!o || choiceIndex < 0 || choiceIndex >= int(o->Choices.size())) return;
  FChoices[option] = o->Choices[choiceIndex].Key;
}

std::vector<uint8_t> TPrinterProperties::Result() const { return FDriver.WithChoices(FDevMode, FChoices); }

namespace {

// Other characters than letters and digits become '_', so "Page-Size" gives "cmbPage_Size". The
// unsigned char matters: std::isalnum is undefined for negative values.
std::string ControlName(const std::string& key) {
  std::string name = "cmb";
  for (unsigned char c : key) name += std::isalnum(c) ? char(c) : '_';
  return name;
}

}  // namespace

std::unique_ptr<TForm> CreatePrinterPropertiesForm(TPrinterProperties& properties, const AnsiString& printer) {
  constexpr int kWidth = 420, kRow = 30, kLabelWidth = 160, kMargin = 12, kButtons = 48;
  auto form = std::make_unique<TForm>(nullptr);
  form->SetName("frmPrinterProperties");
  form->SetCaption(Format("%s のプロパティ"_sj, {printer}));
  form->SetBorderStyle(bsDialog);
  form->SetPosition(poScreenCenter);

  auto* options = new TScrollBox(form.get());
  options->SetName("sbOptions");
  options->SetParent(form.get());
  int y = kMargin;
  AnsiString group;
  for (const PrinterOption& o : properties.Options()) {
    // A heading is added where the group differs from the option before, so options of one group
    // must be adjacent to share it.
    if (o.Group != group && !o.Group.empty()) {
      auto* heading = new TLabel(form.get());
      heading->SetParent(options);
      heading->SetCaption(o.Group);
      heading->Font()->SetStyle({fsBold});
      heading->SetBounds(kMargin, y + 4, kWidth - 2 * kMargin, 18);
      y += 24;
    }
    group = o.Group;
    auto* label = new TLabel(form.get());
    label->SetParent(options);
    label->SetCaption(o.Text + ":");
    label->SetBounds(kMargin + 8, y + 4, kLabelWidth - 8, 18);
    auto* combo = new TComboBox(form.get());
    combo->SetName(ControlName(o.Key));
    combo->SetParent(options);
    combo->SetStyle(csDropDownList);
    for (const OptionChoice& c : o.Choices) combo->Items()->Add(c.Text);
    combo->SetBounds(kMargin + kLabelWidth, y, kWidth - kLabelWidth - 2 * kMargin - 16, 24);
    combo->SetItemIndex(properties.ChoiceIndex(o.Key));
    const std::string key = o.Key;
    // The handler is set after the initial selection and holds its own copy of the key. It refers
    // to properties, which must therefore outlive the form.
    combo->SetOnChange([&properties, key, combo](TObject*) { properties.Choose(key, combo->ItemIndex()); });
    y += kRow;
  }
  // Five options without headings end at y = 12 + 5 * 30 = 162, giving a height of 174. Twenty
  // would need 624, so the box stays at 420 and scrolls.
  const int listHeight = std::clamp(y + kMargin, 80, 420);
  form->SetClientSize(kWidth, listHeight + kButtons);
  options->SetBounds(0, 0, kWidth, listHeight);
  options->SetAnchors({akLeft, akTop, akRight, akBottom});
  options->UpdateScrollBars();

  auto* ok = new TButton(form.get());
  ok->SetName("btnOK");
  ok->SetParent(form.get());
  ok->SetCaption("OK");
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  ok->SetBounds(kWidth - 2 * (88 + 8) - 4, listHeight + 12, 88, 26);
  auto* cancel = new TButton(form.get());
  cancel->SetName("btnCancel");
  cancel->SetParent(form.get());
  cancel->SetCaption("キャンセル"_sj);
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  cancel->SetBounds(kWidth - (88 + 8) - 4, listHeight + 12, 88, 26);
  return form;
}

// devMode is left untouched unless the dialog ends with OK.
bool ShowPrinterProperties(const PrinterDriver& driver, void*, std::vector<uint8_t>& devMode) {
  TPrinterProperties properties(driver, devMode);
  std::unique_ptr<TForm> form = CreatePrinterPropertiesForm(properties, driver.Name());
  if (form->ShowModal() != mrOk) return false;
  devMode = properties.Result();
  return true;
}

}  // namespace vn::printing
