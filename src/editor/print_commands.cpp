/*
 * Runs the printer setup, passes the paper's settings to the printer, and prints or previews the
 * document. The paper becomes a TPrintSettingData, which the paper database's rules translate into
 * a printer configuration. Printing and preview fetch profiles through PrintSiteGetProfile, a
 * plain function, so the merge list it reads is shared by the whole program. A TMergeRun must
 * therefore be alive while either one runs.
 */
#include "editor/print_commands.h"

#include <memory>

#include "base/app_frame.h"
#include "editor/data_module.h"
#include "editor/main_form.h"
#include "graphics/phased_progress.h"
#include "label/document.h"
#include "layout/profiles/profile_db.h"
#include "platform/printing/printer.h"
#include "platform/printing/setup_dialog.h"
#include "platform/rtl/date_time.h"
#include "printing/paper_print_setting.h"
#include "printing/print_dialog.h"
#include "printing/print_merge.h"
#include "printing/print_preview.h"
#include "printing/print_progress.h"
#include "printing/print_site.h"
#include "printing/printer_configuration.h"
#include "printing/printer_setting_borderless.h"
#include "printing/printer_setting_dialog.h"
#include "printing/printing_init.h"

namespace {
std::unique_ptr<TMergeProfileList>& MergeList() {
  static std::unique_ptr<TMergeProfileList> list;
  return list;
}

// The list goes with the run or preview on every path.
struct TMergeRun {
  // One run at a time: a second one would replace the list, and its end would clear it for the
  // first.
  explicit TMergeRun(bool OnlySelected) { BuildMergeProfileList(OnlySelected); }
  ~TMergeRun() { ClearMergeProfileList(); }
};
}  // namespace

// The paper database's media rules, made again when a paper update brought new ones.
static IqPaperPrintSetting* PaperPrintSetting() {
  // Kept between calls and compared by text, so unchanged rules are not parsed again. The static
  // keeps ownership; callers get a borrowed pointer, null without a paper database.
  static IPtr<IqPaperPrintSetting> setting;
  static AnsiString text;
  if (!dataMain || !dataMain->Papers()) return nullptr;
  TStringList lines;
  dataMain->Papers()->ReadGlobalInfo("PrinterSetting", lines);
  if (!setting || lines.Text() != text) {
    text = lines.Text();
    CreatePaperPrintSetting(lines, 0, setting);
  }
  return setting.get();
}

void BuildMergeProfileList(bool OnlySelected) {
  MergeList() = std::make_unique<TMergeProfileList>(GlobalProfileDB());
  MergeList()->Build(OnlySelected);
}

void ClearMergeProfileList() { MergeList().reset(); }

// -1 when no run is active.
int MergeProfileIndex(int Index) { return MergeList() ? MergeList()->Index(Index) : -1; }

// Without a list the objects stay as they are.
void PrintSiteGetProfile(TDOList& List, int Index) {
  if (MergeList()) MergeList()->FillObjects(List, Index);
}

namespace {
// The document's paper as the printer settings see it.
bool PrintSettingDataOf(TfrmMain& Main, TPrintSettingData& Data) {
  TLabelData* doc = Main.LabelData();
  if (!doc || !doc->GetPaperInfo()) return false;
  PrintSettingDataFromPaper(Data, *doc->GetPaperInfo());
  // A card's own flags replace those taken from the paper.
  if (const TExVardelInfo* card = doc->GetExVardelInfo()) {
    Data.FullPaint = card->FullPaint();
    Data.RollPaper = card->RollPaper();
  }
  return true;
}

// Borderless printing suits a paper of one label that reaches its edges.
bool AllowsBorderless(const TPaperInfo& Paper) {
  if (Paper.GetFaceCount() != 1) return false;
  TRect bleed;
  Paper.GetFaceBleedRect(0, bleed);
  // One direction is enough: on a paper 100 x 148, a bleed 100 wide and 140 high passes by its
  // width.
  return bleed.Right - bleed.Left >= Paper.Width() || bleed.Bottom - bleed.Top >= Paper.Height();
}
}  // namespace

void RunPrinterSetupCommand(TfrmMain& Main) {
  RefreshPrinterSelectionNow();
  TPrintSettingData data;
  // When this falls through, PrintSettingDataOf has succeeded, so the document and its paper used
  // below are not null.
  if (ReadSettingBool("UseSystemPrinterDialog", false) || !PrintSettingDataOf(Main, data)) {
    vn::printing::ExecutePrinterSetup();
    return;
  }
  ShowPrinterSetting(PaperPrintSetting(), data, AllowsBorderless(*Main.LabelData()->GetPaperInfo()));
}

void RunPaperInfoToPrinterCommand(TfrmMain& Main) {
  IqPaperPrintSetting* setting = PaperPrintSetting();
  TPrintSettingData data;
  if (!setting || !PrintSettingDataOf(Main, data)) return;
  // A printer that takes none of it keeps what it had: failures are not the user's concern here.
  try {
    IPtr<IqPrinterConfiguration> config;
    GetPrinterConfiguration(config);
    // The rules change the configuration object first; if they fail, nothing is sent to the
    // printer.
    if (SUCCEEDED(setting->Apply(config.get(), data))) config->ApplyToPrinter();
  } catch (const Exception&) {
  }
}

void RunPrintCommand(TfrmMain& Main) {
  // Edits still held by the layout window must be in the document before it is printed.
  Main.CommitLayout();
  RegisterEdgeToEdgeAdjusters();
  TLabelData* doc = Main.LabelData();
  if (!doc || !doc->GetPaperInfo()) return;
  RefreshPrinterSelectionNow();
  {
    TfrmPrintPaper dialog(&Main, doc, &GlobalProfileDB());
    dialog.SetFrontSide(doc->CurrentSheetNo() == 0);
    dialog.SetPaper(doc->GetPaperInfo());
    dialog.OnSetup = [&Main] { RunPrinterSetupCommand(Main); };
    dialog.OnPreview = [&Main, doc] {
      // Declared before the preview and so destroyed after it: the preview can ask for profiles as
      // long as it exists.
      TMergeRun merge(PrintPaperChoices().SelectedProfilesOnly);
      TfrmPrintPreview preview(&Main, doc, PrintSiteGetProfile);
      preview.SetPaper(doc->GetPaperInfo());
      return preview.ShowModal() == mrOk;
    };
    // Leaving the dialog without OK keeps the last print time unchanged.
    if (dialog.ShowModal() != mrOk) return;
  }
  // Stamped before the job starts, so a job cancelled halfway counts as well.
  doc->SetLastPrint(Now());
  TfrmPrinting* form = nullptr;
  // The popup creates the form through this function, which also hands the pointer out for the
  // progress bar and the cancel button below.
  TModalPopup popup(
      [&form](TComponent* owner) {
        form = new TfrmPrinting(owner);
        return form;
      },
      crHourGlass, &Main);
  AnsiString title;
  Main.FormatDocumentTitle("$(PrintTitleFormat)", title);
  // Set before printing starts, since the print queue shows the job under this title.
  Printer()->SetTitle(title);
  TSTDPhasedProgress progress(form->ProgressBar1);
  TPrintSpec spec;
  FillPrintSpec(spec);
  TPrintSite site(doc, &spec, &progress);
  // Needs the filled spec, which says whether just the selected profiles are merged.
  TMergeRun merge(spec.SelectedProfilesOnly);
  site.SetOnFillProfile(PrintSiteGetProfile);
  // Connected before Print, so the cancel button can reach the job while it runs.
  form->SetOnCancel([&site] { site.Cancel(); });
  site.Print();
}
