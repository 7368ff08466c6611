// The draw-site commands on sites of two documents and on an edit box: when
// they are enabled, what they do to the objects, the undo steps they record
// and their names, and the clipboard between labels.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include "draw_site_test_fixture.h"
#include "layout/objects/image_objects.h"
#include "layout/text/text_object.h"
#include "platform/vcl/clipboard.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/std_controls.h"

namespace {

bool EnabledOn(TBasicAction& a, TObject* target) {
  a.UpdateTarget(target);
  return static_cast<TCustomAction&>(a).Enabled();
}

TEST_F(DrawSiteCommandTest, CommandsNeedWhatTheyWorkOn) {
  TDSACopy copy;
  TDSACut cut;
  TDSAClear clear;
  TDSABringToFront front;
  TDSASendToBack back;
  TDSALock lock;
  TDSAUnlock unlock;
  TDSADontPrint dontPrint;
  TDSAVertText vert;
  TDSAOffsetAngle rotate;
  TDSAEditProperty property;
  TDSASelectAll all;
  TBasicAction* needSelection[] = {&copy, &cut,       &clear, &front,  &back,
                                   &lock, &dontPrint, &vert,  &rotate, &property};
  TLORect* a = Add({10, 10, 50, 50}, false);
  for (TBasicAction* c : needSelection) EXPECT_FALSE(EnabledOn(*c, site.get())) << c->ClassName();
  EXPECT_TRUE(EnabledOn(all, site.get()));
  a->SetSelectable(false);
  EXPECT_FALSE(EnabledOn(all, site.get())) << "nothing that can be selected";
  a->SetSelectable(true);

  a->SetSelected(true);
  EXPECT_TRUE(EnabledOn(property, site.get()));
  EXPECT_FALSE(EnabledOn(vert, site.get())) << "a rectangle has no writing direction";
  Add({100, 10, 150, 50});
  EXPECT_FALSE(EnabledOn(property, site.get())) << "exactly one";

  // Lock acts on the unlocked ones only; all locked: only unlock is left.
  a->SetMovable(false);
  ASSERT_TRUE(EnabledOn(lock, site.get()));
  EXPECT_EQ(lock.Targets().Count(), 1);
  lock.ExecuteTarget(site.get());
  EXPECT_FALSE(EnabledOn(lock, site.get()));
  EXPECT_TRUE(EnabledOn(unlock, site.get()));
  EXPECT_FALSE(EnabledOn(unlock, other.get()));
}

TEST_F(DrawSiteCommandTest, LayerOrderKeepsTheRelativeOrderAndUndoesExactly) {
  TLORect* a = Add({0, 0, 10, 10});
  TLORect* b = Add({0, 0, 10, 10}, false);
  TLORect* c = Add({0, 0, 10, 10});
  TLORect* d = Add({0, 0, 10, 10}, false);
  TDSABringToFront front;
  front.SetActionString("最前面"_sj);
  front.ExecuteTarget(site.get());
  // Topmost first.
  EXPECT_EQ(Stack(), (std::vector<TDrawObject*>{c, a, d, b}));
  EXPECT_EQ(UndoName(), "最前面"_sj);
  EXPECT_EQ(UndoList.Count(), 1);
  UndoList.Undo();
  EXPECT_EQ(Stack(), (std::vector<TDrawObject*>{d, c, b, a}));
  TDSASendToBack back;
  back.ExecuteTarget(site.get());
  EXPECT_EQ(Stack(), (std::vector<TDrawObject*>{d, b, c, a}));
}

TEST_F(DrawSiteCommandTest, CutPutsBothBackSelectedAndNamesTheUndo) {
  TLORect* a = Add({0, 0, 10, 10});
  TLORect* b = Add({20, 0, 30, 10}, false);
  TLORect* c = Add({40, 0, 50, 10});
  TDSAUndo undo;
  EXPECT_FALSE(EnabledOn(undo, site.get()));
  EXPECT_EQ(undo.Caption(), "取り消し(&U)"_sj);
  TDSACut cut;
  cut.SetActionString("切り取り"_sj);
  cut.ExecuteTarget(site.get());
  EXPECT_EQ(Stack(), std::vector<TDrawObject*>{b});
  EXPECT_TRUE(EnabledOn(undo, site.get()));
  EXPECT_EQ(undo.Caption(), "切り取りの取り消し(&U)"_sj);
  undo.ExecuteTarget(site.get());
  EXPECT_EQ(Stack(), (std::vector<TDrawObject*>{c, b, a}));
  EXPECT_TRUE(a->Selected() && c->Selected());
  TDSARedo redo;
  EXPECT_TRUE(EnabledOn(redo, site.get()));
  EXPECT_EQ(redo.Caption(), "切り取りのやり直し(&R)"_sj);

  // Without recording the removed objects go at once.
  UndoList.SetEnabled(false);
  TDSAClear clear;
  clear.ExecuteTarget(site.get());
  UndoList.SetEnabled(true);
  EXPECT_EQ(Stack(), std::vector<TDrawObject*>{b});
  EXPECT_EQ(site->ComponentCount(), 1);
}

TEST_F(DrawSiteCommandTest, CopyAndPasteBetweenTwoDocuments) {
  TLORect* a = Add({100, 100, 140, 140});
  TLORect* far = Add({800, 500, 840, 540});
  TDSACopy copy;
  copy.ExecuteTarget(site.get());
  TDSAPaste paste;
  paste.SetActionString("貼り付け"_sj);
  EXPECT_TRUE(EnabledOn(paste, other.get()));
  EXPECT_EQ(paste.Targets().Count(), 0) << "an update reads nothing";

  // On the same label the copies lie over their sources; the sources let go.
  paste.ExecuteTarget(site.get());
  const auto here = Stack();
  ASSERT_EQ(here.size(), 4u);
  EXPECT_FALSE(a->Selected() || far->Selected());
  for (TDrawObject* o : {here[0], here[1]}) EXPECT_TRUE(o->Selected());
  EXPECT_EQ(static_cast<TLORect*>(here[1])->ObjectRect(), a->ObjectRect());
  EXPECT_EQ(static_cast<TLORect*>(here[0])->ObjectRect(), far->ObjectRect());
  EXPECT_EQ(UndoName(), "貼り付け"_sj);

  // The other document's smaller label keeps every centre 10 units inside.
  paste.ExecuteTarget(other.get());
  const auto there = Stack(other.get());
  ASSERT_EQ(there.size(), 2u);
  EXPECT_EQ(static_cast<TLORect*>(there[1])->ObjectRect(), a->ObjectRect());
  EXPECT_EQ(static_cast<TLORect*>(there[0])->ObjectRect(), Rect(270, 170, 310, 210));
  UndoList.Undo();
  EXPECT_TRUE(Stack(other.get()).empty());
}

TEST_F(DrawSiteCommandTest, DamagedClipboardDataPutsNothingOnTheSite) {
  TDSAPaste paste;
  // Two objects announced, the first cut short.
  Clipboard()->SetAsBytes(paste.FormatNumber(), std::string("\x02\x00\x00\x00TPF0\x07TLORect", 16));
  EXPECT_ANY_THROW(paste.ExecuteTarget(site.get()));
  EXPECT_TRUE(Stack().empty());
  EXPECT_EQ(UndoList.Count(), 0);
}

TEST_F(DrawSiteCommandTest, PlainTextBecomesOneTextObject) {
  Clipboard()->Clear();
  Clipboard()->SetAsText("山田 太郎"_sj);
  TDSAPaste paste;
  paste.SetActionString("貼り付け"_sj);
  ASSERT_TRUE(EnabledOn(paste, site.get()));
  paste.ExecuteTarget(site.get());
  const auto objects = Stack();
  ASSERT_EQ(objects.size(), 1u);
  auto* text = dynamic_cast<TLOText*>(objects[0]);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text().Text(), "山田 太郎\r\n"_sj);
  EXPECT_TRUE(text->Selected());
  EXPECT_EQ(UndoList.Count(), 1);
  EXPECT_EQ(UndoName(), "追加"_sj) << "the creator's step; paste records nothing";
}

TEST_F(DrawSiteCommandTest, APictureBecomesOnePictureObject) {
  // A packed 2 x 2 bitmap of 24 bits, rows padded to 8 bytes.
  std::string dib(40 + 16, '\0');
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) dib[at + i] = char(v >> (8 * i));
  };
  put(0, 40, 4);
  put(4, 2, 4);
  put(8, 2, 4);
  put(12, 1, 2);
  put(14, 24, 2);
  put(20, 16, 4);
  for (size_t i = 40; i < dib.size(); ++i) dib[i] = char(0x80);
  Clipboard()->Clear();
  Clipboard()->SetAsBytes(CF_DIB_FORMAT, dib);
  TDSAPaste paste;
  ASSERT_TRUE(EnabledOn(paste, site.get()));
  paste.ExecuteTarget(site.get());
  const auto objects = Stack();
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_NE(dynamic_cast<TLOImage*>(objects[0]), nullptr);
  EXPECT_TRUE(objects[0]->Selected());
  EXPECT_EQ(UndoName(), "追加"_sj);
}

TEST_F(DrawSiteCommandTest, TurnsAddTheirAngle) {
  TLORect* a = Add({100, 100, 140, 120});
  a->SetAngle(30);
  TDSAOffsetAngle rotate;
  rotate.SetOffsetAngle(270);
  rotate.SetActionString("設定変更"_sj);
  rotate.ExecuteTarget(site.get());
  EXPECT_EQ(a->Angle(), 300);
  rotate.ExecuteTarget(site.get());
  EXPECT_EQ(a->Angle(), 210) << "kept within one turn";
  EXPECT_EQ(UndoName(), "設定変更"_sj);
}

TEST_F(DrawSiteCommandTest, UndoAndRedoOverTheTenStepLimit) {
  TLORect* a = Add({100, 100, 140, 120});
  TDSALock lock;
  lock.SetActionString("オブジェクト固定"_sj);
  TDSAUnlock unlock;
  unlock.SetActionString("オブジェクト固定解除"_sj);
  TDSAOffsetAngle rotate;
  rotate.SetOffsetAngle(90);
  rotate.SetActionString("設定変更"_sj);
  for (int i = 0; i < 4; ++i) {
    rotate.ExecuteTarget(site.get());
    lock.ExecuteTarget(site.get());
    unlock.ExecuteTarget(site.get());
  }
  ASSERT_EQ(UndoList.Count(), 10);
  TDSAUndo undo;
  TDSARedo redo;
  std::vector<AnsiString> names;
  while (EnabledOn(undo, site.get())) {
    names.push_back(undo.Caption());
    undo.ExecuteTarget(site.get());
  }
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(names[0], "オブジェクト固定解除の取り消し(&U)"_sj);
  EXPECT_EQ(names[1], "オブジェクト固定の取り消し(&U)"_sj);
  EXPECT_EQ(names[2], "設定変更の取り消し(&U)"_sj);
  // The two oldest steps fell off: one turn and one lock remain done.
  EXPECT_EQ(a->Angle(), 90);
  EXPECT_FALSE(a->Movable());
  int redone = 0;
  while (EnabledOn(redo, site.get())) {
    redo.ExecuteTarget(site.get());
    ++redone;
  }
  EXPECT_EQ(redone, 10);
  EXPECT_EQ(a->Angle(), 0) << "four turns of 90";
  EXPECT_TRUE(a->Movable());
}

TEST_F(DrawSiteCommandTest, InAnEditBoxTheCommandsAreTheBoxs) {
  TForm form(nullptr);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  form.Show();
  TDSAUndo undo;
  TDSARedo redo;
  TDSACopy copy;
  EXPECT_TRUE(undo.HandlesTarget(edit));
  EXPECT_FALSE(TDSABringToFront().HandlesTarget(edit));
  edit->EditWidget()->insert("abc");
  EXPECT_TRUE(EnabledOn(undo, edit));
  EXPECT_EQ(undo.Caption(), "取り消し(&U)"_sj);
  EXPECT_FALSE(EnabledOn(redo, edit));
  EXPECT_FALSE(EnabledOn(copy, edit)) << "nothing selected";
  edit->SelectAll();
  ASSERT_TRUE(EnabledOn(copy, edit));
  copy.ExecuteTarget(edit);
  EXPECT_EQ(QApplication::clipboard()->text(), "abc");
  undo.ExecuteTarget(edit);
  EXPECT_EQ(edit->Text(), "");
}

}  // namespace
