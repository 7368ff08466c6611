/*
 * Lets the user pick a group and an entry, and turns that pair into the kind and field number of a
 * placeholder. FillGroup supplies the entries both for the list on screen and for the lookup in
 * SaveTo, so a list position means the same in both. The pair last saved lives in two file-level
 * variables, from which the next dialog starts.
 */
#include "dialogs/shapes/insertion_dialog.h"

#include "base/controls/form_setup.h"
#include "dialogs/dialogs_init.h"
#include "dialogs/frame/dialog_build.h"
#include "layout/profiles/profile_fields.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/list_controls.h"

using vn::dialogs::Place;
using vn::dialogs::PlaceLabel;

namespace {
constexpr int kInsertionHelp = 8024;
// These are positions in rgGroup, so the captions in the constructor and the cases of FillGroup
// must keep the same order.
constexpr int kPictureGroup = 6, kQRGroup = 7;

int gGroup = 0, gIndex = 0;

// An unknown group, such as -1 when no button is selected, leaves the list empty.
void FillGroup(int Group, TStrings& List) {
  List.Clear();
  switch (Group) {
    case 0:
      GetNameFieldNames(List);
      // Not a field a text shows: the merge mark.
      if (List.Count() > 0) List.Delete(0);
      break;
    case 1: GetPersonalFieldNames(List); break;
    case 2: GetPersonalEnglishFieldNames(List); break;
    case 3: GetCompanyFieldNames(List); break;
    case 4: GetCompanyEnglishFieldNames(List); break;
    case 5: GetFreeFieldNames(List); break;
    case kPictureGroup:
      List.Add("写真"_sj);
      List.Add("マーク"_sj);
      break;
    case kQRGroup:
      List.Add("電話帳(ドコモ/au)"_sj);
      List.Add("電話帳(SoftBank/au)"_sj);
      List.Add("HPアドレス(各キャリア共通)"_sj);
      break;
    default: break;
  }
}
}  // namespace

void GetRememberedInsertion(int& Group, int& Index) {
  Group = gGroup;
  Index = gIndex;
}

VN_PUBLISHED(TfrmInsertionCreator) {}

TfrmInsertionCreator::TfrmInsertionCreator(TComponent* Owner) : TForm(Owner) {
  SetName("frmInsertionCreator");
  SetCaption("プロフィール項目の新規作成"_sj);
  SetBorderStyle(bsDialog);
  SetBorderIcons({biSystemMenu});
  SetPosition(poOwnerFormCenter);
  SetHelpContext(kInsertionHelp);
  SetKeyPreview(true);
  SetClientSize(8 + 180 + 8 + 220 + 12 + 92 + 8, 8 + 260 + 8);

  rgGroup = Place<TRadioGroup>(this, this, "rgGroup", 8, 8, 180, 260, "項目の分類(&G)"_sj);
  TStringList groups;
  for (const AnsiString& g : {"基本情報"_sj, "個人情報(日本語)"_sj, "個人情報(英語)"_sj, "会社情報(日本語)"_sj,
                              "会社情報(英語)"_sj, "自由項目"_sj, "画像"_sj, "QRコード"_sj})
    groups.Add(g);
  rgGroup->SetItems(&groups);
  rgGroup->SetOnClick([this](TObject*) { rgGroupClick(); });
  TLabel* label = PlaceLabel(this, "lblField", 196, 8, "項目(&F)"_sj);
  lstField = Place<TListBox>(this, this, "lstField", 196, 26, 220, 242);
  label->SetFocusControl(lstField);
  auto buttons = vn::dialogs::PlaceOkCancel(this, 196 + 220 + 12, 26);
  lstField->SetOnDblClick([b = buttons.Ok](TObject*) { b->Click(); });
  InitializeForm(this);

  SelectGroup(gGroup);
  // The remembered index is checked against the list as it is now, which may be shorter than when
  // the choice was saved.
  if (gIndex >= 0 && gIndex < lstField->Items()->Count()) lstField->SetItemIndex(gIndex);
}

TfrmInsertionCreator::~TfrmInsertionCreator() = default;

void TfrmInsertionCreator::SelectGroup(int Group) {
  if (Group < 0 || Group > kQRGroup) Group = 0;
  if (rgGroup->ItemIndex() != Group) {
    // Its click comes back here.
    rgGroup->SetItemIndex(Group);
    // A click raised by SetItemIndex has already filled the list through rgGroupClick. If the
    // group was already selected, or the click left the list empty, the code below fills it.
    if (rgGroup->ItemIndex() == Group && lstField->Items()->Count() > 0) return;
  }
  TStringList list;
  FillGroup(Group, list);
  lstField->SetItems(&list);
  lstField->SetItemIndex(list.Count() > 0 ? 0 : -1);
}

void TfrmInsertionCreator::rgGroupClick() {
  TStringList list;
  FillGroup(rgGroup->ItemIndex(), list);
  lstField->SetItems(&list);
  lstField->SetItemIndex(list.Count() > 0 ? 0 : -1);
}

void TfrmInsertionCreator::SaveTo(TDrawObject* Obj) {
  auto* item = dynamic_cast<TLOInsertionCreator*>(Obj);
  const int group = rgGroup->ItemIndex(), index = lstField->ItemIndex();
  // Without a selection neither the placeholder nor the remembered choice changes.
  if (!item || group < 0 || index < 0) return;
  gGroup = group;
  gIndex = index;
  if (group == kQRGroup) {
    // In the order of the QR entries in FillGroup: index 2, the home page address, gives
    // ikQRURLVodafone.
    static const TInsertionKind kinds[] = {ikQRDocomo, ikQRVodafone, ikQRURLVodafone};
    if (index < 3) item->SetInsertionKind(kinds[index]);
  } else if (group == kPictureGroup) {
    item->SetInsertionKind(index == 0 ? ikPhoto : ikMark);
  } else {
    TStringList list;
    // The field number is looked up from the list and the position, so the list is rebuilt exactly
    // as shown. In group 0 the first name is removed, so index 0 stands for the second name of
    // GetNameFieldNames.
    FillGroup(group, list);
    item->SetInsertionKind(ikString);
    item->SetFieldNumber(ProfileFieldNumberOf(list, index));
  }
}

void RegisterInsertionCreatorEditor() { RegisterPropertyEditor<TDOInseretionCreater>(); }
