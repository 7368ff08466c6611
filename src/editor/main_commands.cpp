/*
 * Turns static tables into the main window's actions and its two popup menus. One table gives a
 * command its looks and another the function it runs; the two are joined by name when
 * CreateMainActions builds the TAction objects that the form owns. CreateMainMenus then finds
 * those actions by name, so it has to run after them, and both need ilCommand to exist. Handlers
 * on the popups refresh visibility and enabled state just before a menu opens.
 */
#include "editor/main_commands.h"

#include "base/app_frame.h"
#include "base/controls/input_helpers.h"
#include "editor/data_module.h"
#include "editor/environment_form.h"
#include "editor/hosted_view.h"
#include "editor/label_commands.h"
#include "editor/main_form.h"
#include "editor/paper_commands.h"
#include "editor/print_commands.h"
#include "editor/print_only_package.h"
#include "editor/profile_csv_form.h"
#include "label/document.h"
#include "paper/advanced_paper_mode.h"
#include "platform/shell/shell.h"
#include "platform/vcl/input.h"
#include "printing/update_paper_dialog.h"
#include "printing/updater_url_dialog.h"

namespace {

// The cast to uint8_t keeps a char with its high bit set from being sign-extended over the
// modifier bits. Ctrl('N') gives scCtrl | 0x4E.
TShortCut Ctrl(char Key) { return static_cast<TShortCut>(scCtrl | static_cast<uint8_t>(Key)); }

// The pictures of ilCommand (the cells of "ILCOMMANDON", row by row).
enum : int {
  // Values count up from 0, so imgNew is 0, imgOpen 1 and imgProfile 34. A name inserted in the
  // middle shifts the picture of every command after it, so the order must follow the picture
  // cells.
  imgNew,
  imgOpen,
  imgSave,
  imgSaveAs,
  imgSaveCompress,
  imgExport,
  imgSaveSFX,
  imgTemplate,
  imgImportCSV,
  imgExportCSV,
  imgSaveProfile,
  imgBringToFront,
  imgSendToBack,
  imgSelectPaper,
  imgEnvironment,
  imgPrinterSetup,
  imgPrint,
  imgExit,
  imgHelp,
  imgHomepage,
  imgUpdatePaper,
  imgAbout,
  imgSheet,
  imgLayout,
  imgCut,
  imgCopy,
  imgPaste,
  imgUndo,
  imgRedo,
  imgDelete,
  imgLandscape,
  imgPortrait,
  imgSeparately,
  imgAllSame,
  imgProfile
};

// A menu item that runs a command under a caption of its own (the command's
// own caption would replace it at every change of the command).
class TCommandMenuItem : public TMenuItem {
 public:
  // The action is deliberately not attached with SetAction; the item copies its state instead. The
  // Sync here gives the item a proper state before its menu is first opened.
  TCommandMenuItem(TComponent* Owner, TAction* Command, const AnsiString& Caption)
      : TMenuItem(Owner), FCommand(Command) {
    SetCaption(Caption);
    Sync();
  }
  // Enabled is asked again at the click, because the copied state is only as fresh as the last
  // Sync.
  void Click() override {
    if (FCommand && FCommand->Enabled()) FCommand->Execute();
  }
  // The command's state as it is now.
  void Sync() {
    if (!FCommand) return;
    // Update runs first, so that the action's OnUpdate handler has set the flags copied below. The
    // caption is left out of the copy, which is the point of this class.
    FCommand->Update();
    SetEnabled(FCommand->Enabled());
    SetVisible(FCommand->Visible());
    SetImageIndex(FCommand->ImageIndex());
    SetHint(FCommand->Hint());
  }

 private:
  TAction* FCommand;
};

// Goes down through submenus, since command items also sit below the top level, such as the CSV
// items under menuProfileData. Items bound with SetAction are not touched themselves, but their
// children are still visited.
void SyncCommandItems(TMenuItem* Item) {
  for (int i = 0; i < Item->Count(); ++i) {
    TMenuItem* child = Item->Items(i);
    if (auto* command = dynamic_cast<TCommandMenuItem*>(child)) command->Sync();
    SyncCommandItems(child);
  }
}

}  // namespace

const std::vector<TMainCommand>& MainCommands() {
  // Built at the first call and kept until the program ends. Each name must be spelled as in
  // MainCommandWork, in the menu rows and in the calls of FindAction, because names are the only
  // link between them.
  static const std::vector<TMainCommand> table = {
      {"actNew", "ファイル"_sj, "新規作成(&N)..."_sj, Ctrl('N'), "新しくラベルシートを開きます"_sj, imgNew},
      {"actOpen", "ファイル"_sj, "開く(&O)..."_sj, Ctrl('O'), "保存されているデータを開きます"_sj, imgOpen},
      {"actSave", "ファイル"_sj, "保存(&S)"_sj, Ctrl('S'), "編集したデータを保存します"_sj, imgSave},
      {"actSaveAs", "ファイル"_sj, "名前を付けて保存(&A)..."_sj, 0, "", imgSaveAs},
      {"actSaveCompress", "ファイル"_sj, "圧縮して保存"_sj, 0, "", imgSaveCompress},
      {"actTemplate", "ファイル"_sj, "名刺テンプレートの呼び出し(&T)..."_sj, 0, "", imgTemplate},
      {"actSelectPaper", "ファイル"_sj, "用紙選択(&L)..."_sj, 0, "", imgSelectPaper},
      {"actEnvironment", "ファイル"_sj, "環境設定(&E)..."_sj, 0, "", imgEnvironment},
      {"actPrinterSetup", "ファイル"_sj, "プリンタ設定(&R)..."_sj, 0, "", imgPrinterSetup},
      {"actPrint", "ファイル"_sj, "印刷(&P)..."_sj, Ctrl('P'), "ラベルシートを印刷します"_sj, imgPrint},
      {"actExit", "ファイル"_sj, "$(AppName)の終了(&X)"_sj, 0, "", imgExit},
      {"actExport", "ファイル"_sj, "名刺イメージの出力(&H)..."_sj, 0, "", imgExport},
      {"actImportCSV", "ファイル"_sj, "プロフィールデータの入力(&V)..."_sj, 0, "", imgImportCSV},
      {"actExportCSV", "ファイル"_sj, "プロフィールデータの出力(&P)..."_sj, 0, "", imgExportCSV},
      {"actSaveProfileFile", "ファイル"_sj, "プロフィールファイルの保存(&F)..."_sj, 0, "", imgSaveProfile},
      {"actSaveSFX", "ファイル"_sj, "印刷専用形式に出力(&Z)..."_sj, 0, "", imgSaveSFX},
      {"actHelp", "ヘルプ"_sj, "$(AppName)の使い方(&C)"_sj, 0, "", imgHelp},
      {"actHomepage", "ヘルプ"_sj, "コルヴェダンのホームページ(&H)"_sj, 0, "", imgHomepage},
      {"actAbout", "ヘルプ"_sj, "バージョン情報(&A)..."_sj, 0, "", imgAbout},
      {"actAdvancedPaper", "ヘルプ"_sj, "用紙選択機能の拡張"_sj, 0, "", -1},
      {"actUpdatePaper", "ヘルプ"_sj, "用紙情報の自動更新(&U)..."_sj, 0, "", imgUpdatePaper},
      {"actAdvancedURL", "ヘルプ"_sj, "アップデートURLの変更"_sj, 0, "", -1},
      {"actSheet", "画面切り替え"_sj, "ラベルシート表示(&S)"_sj, 0, "シート表示画面に切替えます"_sj, imgSheet},
      {"actLayout", "画面切り替え"_sj, "ラベル表示(&L)"_sj, 0, "ラベル表示画面に切替えます"_sj, imgLayout},
      {"actPaperLandscapeTrue", "", "横長"_sj, 0, "用紙方向を横長（左90度回転）にします"_sj, imgLandscape},
      {"actPaperLandscapeFalse", "", "縦長"_sj, 0, "用紙方向を縦長（正立）にします"_sj, imgPortrait},
      {"actPaperSeparatelyDesignTrue", "", "個別"_sj, 0, "ラベルごとに別々にデザインします"_sj, imgSeparately},
      {"actPaperSeparatelyDesignFalse", "", "全て"_sj, 0, "すべてのラベルを同じデザインにします"_sj, imgAllSame},
      {"actPaperInfoToPrinter", "", "actPaperInfoToPrinter", 0, "", -1},
  };
  return table;
}

namespace {

// What the environment dialog changes beyond the settings.
TEnvironmentHost EnvironmentHost(TfrmMain& Main) {
  // The callbacks hold Main by reference, so the host must not outlive the form. dataMain is read
  // only when a callback runs.
  TEnvironmentHost host;
  host.ClearImageCache = [] { dataMain->ClearImageCache(); };
  host.ApplyCacheLimit = [] { dataMain->ApplyCacheLimit(); };
  // Asks the form at each call instead of keeping the pointer, because NewDocument and
  // OpenDocument replace the document object.
  host.Document = [&Main] { return Main.LabelData(); };
  host.RefreshProfileList = [&Main] {
    if (THostedView* view = Main.HostedView()) view->RefreshProfileList();
  };
  return host;
}

// A static inside a function exists from its first use, so the command can be installed at any
// time, even while other globals are still being set up.
std::function<void(TfrmMain&)>& TemplateCommand() {
  static std::function<void(TfrmMain&)> command;
  return command;
}

}  // namespace

// Replaces whatever was installed before. An empty function disables actTemplate again at the
// action's next update.
void SetTemplateCommand(std::function<void(TfrmMain& Main)> Command) { TemplateCommand() = std::move(Command); }

const std::vector<TMainCommandWork>& MainCommandWork() {
  // The order of rows does not matter, as they are searched by name. Pointers to these rows are
  // captured by the action handlers, so the table must not change once built. A null third entry
  // means that the action's state is not refreshed from here.
  static const std::vector<TMainCommandWork> table = {
      {"actNew", [](TfrmMain& m) { m.NewDocument(); }, nullptr},
      {"actOpen", [](TfrmMain& m) { m.OpenDocument(""); }, nullptr},
      {"actSave", [](TfrmMain& m) { m.Save(); }, nullptr},
      {"actSaveAs", [](TfrmMain& m) { m.SaveAs(); }, nullptr},
      {"actSaveCompress", [](TfrmMain& m) { m.SaveCompressed(); }, nullptr},
      {"actSheet", [](TfrmMain& m) { m.ShowSheet(); }, nullptr},
      {"actLayout", [](TfrmMain& m) { m.ShowLayout(); }, nullptr},
      {"actExit", [](TfrmMain& m) { m.Close(); }, nullptr},
      {"actHelp", [](TfrmMain&) { AppHelpCommand(vn::shell::HELP_FINDER, 0); }, nullptr},
      {"actEnvironment", [](TfrmMain& m) { ShowEnvironment(EnvironmentHost(m)); }, nullptr},
      {"actUpdatePaper", [](TfrmMain&) { ShowUpdatePaper(*dataMain->Papers()); }, nullptr},
      {"actAdvancedURL", [](TfrmMain&) { EditUpdaterURL(); }, nullptr},
      {"actPrint", RunPrintCommand, nullptr},
      {"actSelectPaper", RunSelectPaperCommand, nullptr},
      {"actTemplate",
       [](TfrmMain& m) {
         // Calling an empty std::function throws, so the test is made here too and does not depend
         // on the action having been disabled by its update.
         if (TemplateCommand()) TemplateCommand()(m);
       },
       [](TfrmMain& m, TAction& a) { a.SetEnabled(TemplateCommand() && m.LabelData()); }},
      {"actPrinterSetup", RunPrinterSetupCommand, nullptr},
      {"actPaperInfoToPrinter", RunPaperInfoToPrinterCommand, nullptr},
      {"actAdvancedPaper", [](TfrmMain&) { AdvancedPaperMode = !AdvancedPaperMode; },
       [](TfrmMain&, TAction& a) { a.SetChecked(AdvancedPaperMode); }},
      {"actImportCSV",
       [](TfrmMain& m) {
         // The document is fetched once, before the import starts. Without a document the import
         // still runs, and the first profile is simply not applied to anything.
         TLabelData* doc = m.LabelData();
         ImportProfilesFromCSV(&m, GlobalProfileDB(), [doc](const TProfileInfo2& First) {
           if (doc) doc->SetProfileInfo(First);
         });
         // Comes after the import, so that the hosted window lists the database as the import left
         // it.
         if (THostedView* view = m.HostedView()) view->RefreshProfileList();
       },
       nullptr},
      {"actExportCSV", [](TfrmMain& m) { ExportProfilesToCSV(&m, GlobalProfileDB()); }, nullptr},
      {"actExport", ExportLabelPicture, nullptr},
      {"actSaveSFX", RunSavePrintOnlyPackage, nullptr},
      {"actSaveProfileFile", SaveProfileBackup, nullptr},
      {"actHomepage", [](TfrmMain&) { OpenHomepage(); }, nullptr},
      {"actPaperLandscapeTrue", [](TfrmMain& m) { SetPaperLandscape(m, true); }, nullptr},
      {"actPaperLandscapeFalse", [](TfrmMain& m) { SetPaperLandscape(m, false); }, nullptr},
      {"actPaperSeparatelyDesignTrue", [](TfrmMain& m) { SetSeparatelyDesign(m, true); }, nullptr},
      {"actPaperSeparatelyDesignFalse", [](TfrmMain& m) { SetSeparatelyDesign(m, false); }, nullptr},
      {"actAbout",
       [](TfrmMain& m) {
         // The modifier keys are read when the command runs. Both Shift and Ctrl must be down for
         // the credits; either one alone opens the plain about box.
         const TShiftState held = GetShiftState();
         m.ShowAbout(held.Contains(ssShift) && held.Contains(ssCtrl));
       },
       nullptr},
  };
  return table;
}

// The pointer stays valid for the rest of the program, because it points into a static table that
// is not modified. CreateMainActions relies on this when its handlers keep it.
const TMainCommandWork* FindMainCommandWork(const AnsiString& Name) {
  for (const TMainCommandWork& w : MainCommandWork())
    if (Name == w.Name) return &w;
  return nullptr;
}

void CreateMainActions(TfrmMain& Main) {
  Main.ActionList1 = new TCustomActionList(&Main);
  Main.ActionList1->SetName("ActionList1");
  Main.ActionList1->SetImages(Main.ilCommand);
  for (const TMainCommand& c : MainCommands()) {
    // The form owns the actions, so that its macros reach their captions.
    auto* action = new TAction(&Main);
    // FindAction searches the form's components by this name, so it has to be set before a menu or
    // RunCommand asks for the action.
    action->SetName(c.Name);
    action->SetActionList(Main.ActionList1);
    action->SetCategory(c.Category);
    action->SetCaption(c.Caption);
    action->SetShortCut(c.ShortCut);
    action->SetHint(c.Hint);
    action->SetImageIndex(c.ImageIndex);
    const TMainCommandWork* work = FindMainCommandWork(c.Name);
    // Such an action still exists and can be placed in a menu, but gets no handlers at all.
    if (!work) {
      action->SetEnabled(false);
      continue;
    }
    // The handlers keep plain pointers. This works because the form owns the actions and the work
    // row lives in a static table.
    TfrmMain* main = &Main;
    action->SetOnExecute([main, work](TObject*) { work->Execute(*main); });
    // Attached only where the row has an Update; otherwise the handler would call an empty
    // function.
    if (work->Update) action->SetOnUpdate([main, work, action](TObject*) { work->Update(*main, *action); });
  }
}

namespace {

// Builds the items of one menu level: an action, an action under a caption
// of its own, a separator ("-") or a submenu.
struct TMenuRow {
  // Null for a separator or a submenu, which have only a caption. With an action, an empty Caption
  // means that the item takes the action's own.
  const char* Action;
  AnsiString Caption;
  std::vector<TMenuRow> Children;
  // Component name for items that must be found again later, null for the rest.
  const char* Name = nullptr;
};

void AddItems(TfrmMain& Main, TMenuItem* Parent, const std::vector<TMenuRow>& Rows) {
  for (const TMenuRow& row : Rows) {
    TMenuItem* item;
    // A name that finds no action leaves null here, and the row is then built as a plain caption
    // item.
    TAction* action = row.Action ? Main.FindAction(row.Action) : nullptr;
    // The row {"actNew", "", {}} binds the item straight to its action. The row for
    // actSaveCompress brings its own caption and becomes a TCommandMenuItem, which has to be
    // synchronised by hand.
    if (action && !row.Caption.empty()) {
      item = new TCommandMenuItem(&Main, action, row.Caption);
    } else {
      item = new TMenuItem(&Main);
      if (action)
        item->SetAction(action);
      else
        item->SetCaption(row.Caption);
    }
    if (row.Name) item->SetName(row.Name);
    Parent->Add(item);
    // The item is already in its parent when its children are added. An empty Children list ends
    // the recursion.
    AddItems(Main, item, row.Children);
  }
}

// A caption of "-" is what a VCL menu draws as a separator line. The rows below take copies of
// this one.
const TMenuRow Line{nullptr, "-", {}};

}  // namespace

// Needs the actions of CreateMainActions. The popup handler uses hmOpenFile, but only when the
// menu opens, so the form may create that history manager after this call.
void CreateMainMenus(TfrmMain& Main) {
  Main.popupFile = new TPopupMenu(&Main);
  Main.popupFile->SetName("popupFile");
  Main.popupFile->SetImages(Main.ilCommand);
  AddItems(Main, Main.popupFile->Items(),
           {
               {"actNew", "", {}},
               {"actOpen", "", {}},
               {nullptr, "最近使ったファイル(&D)"_sj, {{nullptr, "History1", {}, "History1"}}, "menuRecent"},
               {"actSave", "", {}},
               Line,
               {"actSaveAs", "", {}},
               Line,
               {"actSaveCompress", "名前を付けて圧縮保存(&C)..."_sj, {}},
               {nullptr,
                "他形式保存(&H)..."_sj,
                {{"actExport", "", {}}, Line, {"actSaveSFX", "", {}}},
                "menuSaveOther"},
               {"actTemplate", "", {}},
               Line,
               {nullptr,
                "プロフィールデータ(&M)"_sj,
                {{"actImportCSV", "CSV形式で入力(&V)..."_sj, {}},
                 Line,
                 {"actSaveProfileFile", "バックアップ(&B)..."_sj, {}},
                 {"actExportCSV", "CSV形式で出力(&P)..."_sj, {}}},
                "menuProfileData"},
               Line,
               {"actSelectPaper", "", {}},
               Line,
               {"actEnvironment", "", {}},
               Line,
               {"actPrinterSetup", "", {}},
               {"actPrint", "", {}},
               Line,
               {"actExit", "", {}},
           });
  // AddItems returns nothing, so the two items are fetched by the names their rows gave them. The
  // form hands History1 to hmOpenFile as the place of the recent files.
  Main.menuRecent = dynamic_cast<TMenuItem*>(Main.FindComponent("menuRecent"));
  Main.History1 = dynamic_cast<TMenuItem*>(Main.FindComponent("History1"));
  TfrmMain* main = &Main;
  Main.popupFile->SetOnPopup([main](TObject*) {
    // The setting is read at each opening, so a change shows without a restart. Visibility is set
    // on the action, and the menu item gets it only through SyncCommandItems, which is why that
    // call stands last.
    main->FindAction("actSaveCompress")->SetVisible(ReadSettingBool("EnableSpecialMenu", false));
    // With no remembered files the submenu is greyed out.
    main->menuRecent->SetEnabled(main->hmOpenFile->GetItems().Count() > 0);
    SyncCommandItems(main->popupFile->Items());
  });

  Main.popupHelp = new TPopupMenu(&Main);
  Main.popupHelp->SetName("popupHelp");
  Main.popupHelp->SetImages(Main.ilCommand);
  AddItems(Main, Main.popupHelp->Items(),
           {{"actHelp", "", {}},
            {"actHomepage", "", {}},
            Line,
            {"actUpdatePaper", "", {}},
            Line,
            {"actAbout", "", {}},
            {"actAdvancedPaper", "", {}},
            {"actAdvancedURL", "", {}}});
  // No SyncCommandItems is needed here: every row of this menu has an empty caption, so its items
  // are bound directly to their actions and follow their visibility.
  Main.popupHelp->SetOnPopup([main](TObject*) {
    const bool special = ReadSettingBool("EnableSpecialMenu", false);
    main->FindAction("actAdvancedPaper")->SetVisible(special);
    main->FindAction("actAdvancedURL")->SetVisible(special);
  });
}
