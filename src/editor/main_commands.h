#pragma once
// The main window's command table: every action of ActionList1 with its
// category, caption, shortcut, hint and picture, and the two menus the
// hosted windows drop down from their menu bars (popupFile, popupHelp).
//
// What a command does is a separate row of MainCommandWork, by action name.
// A command without such a row is shown as the table gives it, disabled:
// each later piece of the program adds the rows of the commands it builds.
#include <functional>
#include <vector>

#include "platform/rtl/ansi_string.h"
#include "platform/vcl/shortcuts.h"

class TfrmMain;
class TAction;

struct TMainCommand {
  const char* Name;
  AnsiString Category;
  AnsiString Caption;
  TShortCut ShortCut;
  AnsiString Hint;
  int ImageIndex;  // in ilCommand, -1 for none
};

struct TMainCommandWork {
  const char* Name;
  std::function<void(TfrmMain& Main)> Execute;
  // Optional: keeps the action's state (checked, enabled) up to date.
  std::function<void(TfrmMain& Main, TAction& Action)> Update;
};

const std::vector<TMainCommand>& MainCommands();
const std::vector<TMainCommandWork>& MainCommandWork();
// The work row of a command, null when it has none yet.
const TMainCommandWork* FindMainCommandWork(const AnsiString& Name);

// The template command (actTemplate), which the dialogs module installs;
// until then the command is disabled.
void SetTemplateCommand(std::function<void(TfrmMain& Main)> Command);

// ActionList1 with one action per command, named and captioned as the table
// says (macros are expanded with the rest of the form).
void CreateMainActions(TfrmMain& Main);
// popupFile and popupHelp with the recent-file submenu menuRecent.
void CreateMainMenus(TfrmMain& Main);
