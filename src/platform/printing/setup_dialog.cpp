/*
 * Lets the user pick the application's printer and edit its device mode on a working copy.
 * TPrinterSetup takes the list, index and mode from Printer(), the form's handlers change that
 * copy, and ExecutePrinterSetup applies it after OK. An empty mode stands for the chosen printer's
 * defaults.
 */
#include "platform/printing/setup_dialog.h"

#include "platform/printing/printer.h"
#include "platform/printing/properties_dialog.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"

namespace vn::printing {

TPrinterSetup::TPrinterSetup() {
  TPrinter* p = Printer();
  TStrings* names = p->Printers();
  for (int i = 0; i < names->Count(); ++i) FPrinters.push_back(names->Strings(i));
  FIndex = p->PrinterIndex();
  AnsiString device, driver, port;
  p->GetPrinter(device, driver, port, FDevMode);
}

// Picking the same printer again returns early and so keeps an edited mode. A real change clears
// the mode, because it was made for the other printer's driver.
void TPrinterSetup::SetPrinterIndex(int Index) {
  if (Index == FIndex || Index < 0 || size_t(Index) >= FPrinters.size()) return;
  FIndex = Index;
  FDevMode.clear();
}

// Without a valid index, as with an empty printer list, the application's printer stays as it is.
void TPrinterSetup::Apply() const {
  if (FIndex < 0 || size_t(FIndex) >= FPrinters.size()) return;
  Printer()->SetPrinter(FPrinters[size_t(FIndex)], "", "", FDevMode);
}

std::unique_ptr<TForm> CreatePrinterSetupForm(TPrinterSetup& Setup) {
  auto form = std::make_unique<TForm>();
  TForm* f = form.get();
  f->SetName("frmPrinterSetup");
  f->SetCaption("プリンタの設定"_sj);
  f->SetBorderStyle(bsDialog);
  f->SetPosition(poMainFormCenter);
  f->SetClientSize(420, 112);
  auto* label = new TLabel(f);
  label->SetName("lblPrinter");
  label->SetParent(f);
  label->SetCaption("プリンタ名(&N):"_sj);
  label->SetBounds(12, 18, 100, 20);
  auto* list = new TComboBox(f);
  list->SetName("cmbPrinter");
  list->SetParent(f);
  list->SetStyle(csDropDownList);
  list->SetBounds(116, 14, 292, 26);
  for (const AnsiString& n : Setup.Printers()) list->Items()->Add(n);
  list->SetItemIndex(Setup.PrinterIndex());
  list->SetOnChange([&Setup, list](TObject*) { Setup.SetPrinterIndex(list->ItemIndex()); });
  label->SetFocusControl(list);
  auto* props = new TButton(f);
  props->SetName("btnProperties");
  props->SetParent(f);
  props->SetCaption("プロパティ(&P)..."_sj);
  props->SetBounds(12, 72, 130, 28);
  // The driver is opened at the click, for the printer selected by then. The dialog edits a local
  // mode, so cancelling it keeps the working one.
  props->SetOnClick([&Setup, f](TObject*) {
    if (Setup.PrinterIndex() < 0) return;
    auto driver = OpenPrinter(Setup.Printers()[size_t(Setup.PrinterIndex())]);
    if (!driver) return;
    std::vector<uint8_t> mode = Setup.DevMode().empty() ? driver->DefaultDevMode() : Setup.DevMode();
    if (ShowPrinterProperties(*driver, f, mode)) Setup.SetDevMode(std::move(mode));
  });
  auto* ok = new TButton(f);
  ok->SetName("btnOK");
  ok->SetParent(f);
  ok->SetCaption("OK");
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  ok->SetBounds(420 - 2 * 100 - 8, 72, 92, 28);
  auto* cancel = new TButton(f);
  cancel->SetName("btnCancel");
  cancel->SetParent(f);
  cancel->SetCaption("キャンセル"_sj);
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  cancel->SetBounds(420 - 100 - 4, 72, 92, 28);
  return form;
}

bool ExecutePrinterSetup() {
  // Declared before the form, whose handlers refer to it, so that it is destroyed after the form.
  TPrinterSetup setup;
  auto form = CreatePrinterSetupForm(setup);
  if (form->ShowModal() != mrOk) return false;
  setup.Apply();
  return true;
}

}  // namespace vn::printing
