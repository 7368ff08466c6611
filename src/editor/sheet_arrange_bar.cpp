/*
 * Builds the bar of sheet buttons at the bottom of a form and adds matching side items to a popup
 * menu. The buttons for separate design and orientation report an action name through OnAction;
 * the front and reverse buttons, like the menu items, report the side through OnSide. Bar and menu
 * share no state of their own: the menu reads and sets the side buttons' Down state.
 */
#include "editor/sheet_arrange_bar.h"

#include "platform/vcl/buttons.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/menus.h"

TSheetArrangeBar CreateSheetArrangeBar(TWinControl* Form, std::function<void(const AnsiString& Action)> OnAction,
                                       std::function<void(bool Back)> OnSide) {
  TSheetArrangeBar bar;
  bar.Panel = new TPanel(Form);
  bar.Panel->SetName("pnlSheetArrange");
  bar.Panel->SetCaption("");
  bar.Panel->SetParent(Form);
  bar.Panel->SetAlign(alBottom);
  bar.Panel->SetHeight(30);
  // One row per button. Field is the address of the member of bar that receives the button, so the
  // table is usable only while this local bar exists.
  struct TArrangeButton {
    TSpeedButton** Field;
    const char* Name;
    AnsiString Caption;
    AnsiString Hint;
    // Speed buttons with the same non-zero group release each other, which makes each pair a
    // choice of one.
    int Group;
    const char* Action;
    bool GapAfter;  // a wider step closes each group
  };
  // Buttons are 64 wide and a group's last one adds a gap of 12, so they start at 4, 68, 144, 208,
  // 284 and 348.
  int left = 4;
  for (const TArrangeButton& b :
       {TArrangeButton{&bar.SeparatelyOff, "btnPaperSeparatelyOff", "全て同じ"_sj, "", 1,
                       "actPaperSeparatelyDesignFalse", false},
        TArrangeButton{&bar.SeparatelyOn, "btnPaperSeparatelyOn", "個別"_sj, "", 1, "actPaperSeparatelyDesignTrue",
                       true},
        TArrangeButton{&bar.Vertical, "btnPaperVertical", "縦"_sj, "", 2, "actPaperLandscapeFalse", false},
        TArrangeButton{&bar.Horizontal, "btnPaperHorizontal", "横"_sj, "", 2, "actPaperLandscapeTrue", true},
        TArrangeButton{&bar.Front, "btnFront", "表面"_sj, "用紙の表面を表示します"_sj, 3, nullptr, false},
        TArrangeButton{&bar.Reverse, "btnReverse", "裏面"_sj, "用紙の裏面を表示します"_sj, 3, nullptr, false}}) {
    auto* button = new TSpeedButton(Form);
    button->SetName(b.Name);
    button->SetCaption(b.Caption);
    button->SetHint(b.Hint);
    button->SetShowHint(!b.Hint.empty());
    button->SetGroupIndex(b.Group);
    button->SetParent(bar.Panel);
    button->SetBounds(left, 3, 64, 24);
    left += b.GapAfter ? 76 : 64;
    // The two side buttons have no action name; they get their handlers after the loop.
    if (b.Action) {
      // The handler keeps its own copy of the name and of OnAction, because it runs long after
      // this function has returned.
      const AnsiString action = b.Action;
      button->SetOnClick([OnAction, action](TObject*) { OnAction(action); });
    }
    *b.Field = button;
  }
  // Has to follow the loop, which fills bar.Front and bar.Reverse.
  bar.Front->SetOnClick([OnSide](TObject*) { OnSide(false); });
  bar.Reverse->SetOnClick([OnSide](TObject*) { OnSide(true); });
  return bar;
}

// Front and Reverse point to the variables that hold the buttons and are followed at each click or
// opening. The buttons may thus be created after the menu, but the variables must stay in place as
// long as it is used. Passing addresses inside a temporary bar would leave them dangling.
void AddSideMenuItems(TPopupMenu* Menu, TComponent* Owner, TSpeedButton* const* Front,
                      TSpeedButton* const* Reverse, std::function<void(bool Back)> OnSide) {
  TMenuItem* items[2] = {};
  for (const bool back : {false, true}) {
    auto* item = new TMenuItem(Owner);
    item->SetCaption(back ? "裏面(&B)"_sj : "表面(&F)"_sj);
    item->SetName(back ? "mnuReverse" : "mnuFront");
    TSpeedButton* const* button = back ? Reverse : Front;
    // The button goes down first, so that OnSide already finds the new side selected.
    item->SetOnClick([button, OnSide, back](TObject*) {
      (*button)->SetDown(true);
      OnSide(back);
    });
    Menu->Items()->Add(item);
    // The bool serves as the index: front is item 0, reverse item 1.
    items[back] = item;
  }
  // The check marks are taken from the buttons each time the menu opens, so a side chosen on the
  // bar shows here without further notice.
  Menu->SetOnPopup([Front, Reverse, front = items[0], reverse = items[1]](TObject*) {
    front->SetChecked((*Front)->Down());
    reverse->SetChecked((*Reverse)->Down());
  });
}
