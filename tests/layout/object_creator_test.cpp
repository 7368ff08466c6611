/*
 * Tests how a tool name or a profile placeholder becomes an object on a drawing site. Creation
 * goes through a shared list of designers, which also answers the property dialog; after that the
 * object is kept with an undo step or dropped. The undo list, designer list, hooks, move modes and
 * current profile are shared by the whole program, so each test has to put back what it changes.
 * The fixture does this for the undo list and for the last answering designer.
 */
#include "layout/object_creator.h"
#include "layout/site/universal_ghosts.h"

#include <gtest/gtest.h>

#include "layout/objects/back_image.h"
#include "layout/text/deco_string.h"
#include "layout/objects/photo_objects.h"
#include "layout/layout_init.h"
#include "layout/site/draw_site.h"
#include "layout/insertion_creator.h"
#include "layout/profiles/profile_info.h"
#include "layout/symbols/jan_code.h"
#include "layout/objects/line_objects.h"
#include "layout/objects/object_group.h"
#include "layout/symbols/qr_objects.h"
#include "layout/text/profile_text.h"
#include "layout/objects/rect_objects.h"
#include "layout/text/text_object.h"
#include "layout/site/undo.h"
#include "platform/classes/class_registry.h"
#include "platform/classes/filer.h"
#include "platform/vcl/clipboard.h"
#include "layout/objects/image_objects.h"
#include "graphics/formats/picture_registry.h"

namespace {

// Confirms or cancels every property dialog.
class TAnswerDesigner : public TDODesigner {
 public:
  explicit TAnswerDesigner(bool Confirm) : FConfirm(Confirm) {}
  // The result is true either way; the user's answer goes out through Cancelled. Edits lets a test
  // prove that a dialog was really asked for.
  bool EditObject(TDrawObject*, bool& Cancelled) override {
    Cancelled = !FConfirm;
    ++Edits;
    return true;
  }
  int Edits = 0;

 private:
  bool FConfirm;
};

class ObjectCreator : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before each test, so it must be possible to call it repeatedly.
    InitializeLayoutModule();
    UndoList.Clear();
    site.Scaler()->SetUnitDPI(96);
    site.SetLogSize(910, 550);
  }
  void TearDown() override {
    if (answer) DODesignerList().Remove(answer);
    UndoList.Clear();
  }
  // Only the latest designer is remembered for TearDown. A test that wants a second answer must
  // first remove the earlier one, or it stays in the shared list for later tests.
  void Answer(bool confirm) {
    answer = new TAnswerDesigner(confirm);
    DODesignerList().Add(answer);
  }
  int SiteObjects() {
    TDOList list;
    site.GetObjects(list, false);
    return list.Count();
  }
  TDrawSite site;
  TAnswerDesigner* answer = nullptr;
};

}  // namespace

TEST_F(ObjectCreator, ToolAndClassNamesMakeUnownedObjects) {
  // A null cls marks a name for which no designer makes anything. Several tool names may lead to
  // one class: the plain, paste and field text tools all give TLOTextVardelV3.
  struct Case {
    const char* name;
    const TClassInfo* cls;
  };
  const Case cases[] = {
      {"TLOLine", &TLOLine::StaticClass()},
      {"TLOCurve", &TLOCurve::StaticClass()},
      {"TLOCircle", &TLOCircle::StaticClass()},
      {"TLORect", &TLORect::StaticClass()},
      {"TLOJANCode", &TLOJANCode::StaticClass()},
      {"TLOProfileQR", &TLOProfileQR::StaticClass()},
      {"TLOQRCode", &TLOQRCode::StaticClass()},
      {"TDOGroup", &TDOGroup::StaticClass()},
      {"TLOText", &TLOTextVardelV3::StaticClass()},
      {"TLOTextPaste", &TLOTextVardelV3::StaticClass()},
      {"TLOField", &TLOTextVardelV3::StaticClass()},
      {"TLODate", &TLODate::StaticClass()},
      {"TLODecoString", &TLODecoString::StaticClass()},
      {"TLOTextVardelV2", &TLOTextVardelV2::StaticClass()},
      {"TNoSuchObject", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The component has no owner, so the caller must free it.
    std::unique_ptr<TComponent> made(DODesignerList().CreateComponent(c.name));
    if (!c.cls) {
      EXPECT_EQ(made, nullptr);
      continue;
    }
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(&made->ClassType(), c.cls);
    EXPECT_EQ(made->Owner(), nullptr);
  }
}

TEST_F(ObjectCreator, ShapeToolsStartARubberBandWithoutAnUndoStep) {
  ASSERT_TRUE(TLOCreator().InsertObject(&site, "TLOLine"));
  TDOList list;
  site.GetObjects(list, false);
  ASSERT_EQ(list.Count(), 1);
  TDrawObject* line = list.Items(0);
  EXPECT_EQ(line->Owner(), &site);
  // The line already belongs to the site but stays hidden while the cross cursor waits for the
  // user to draw it. That is why no undo step exists yet.
  EXPECT_FALSE(line->Visible());
  EXPECT_EQ(site.Cursor(), crCross);
  EXPECT_EQ(line->Cursor(), crHandPoint);
  EXPECT_EQ(UndoList.Count(), 0);
}

TEST_F(ObjectCreator, EditFirstToolsNeedAConfirmedDialog) {
  // No dialog at all, then a cancelled one: nothing is inserted.
  EXPECT_FALSE(TLOCreator().InsertObject(&site, "TLOJANCode"));
  Answer(false);
  EXPECT_FALSE(TLOCreator().InsertObject(&site, "TLOProfileQR"));
  EXPECT_EQ(answer->Edits, 1);
  EXPECT_EQ(SiteObjects(), 0);
  EXPECT_EQ(UndoList.Count(), 0);
  DODesignerList().Remove(answer);
  // Cleared so that TearDown cannot remove the same designer a second time.
  answer = nullptr;

  Answer(true);
  ASSERT_TRUE(TLOCreator().InsertObject(&site, "TLOProfileQR"));
  TDOList list;
  site.GetObjects(list, false);
  ASSERT_EQ(list.Count(), 1);
  auto* qr = dynamic_cast<TLOProfileQR*>(list.Items(0));
  ASSERT_NE(qr, nullptr);
  EXPECT_TRUE(qr->Visible());
  EXPECT_TRUE(qr->Selected());
  // A confirmed dialog is enough: the object is inserted although its data is still empty.
  EXPECT_EQ(qr->Data().Size(), 0);
  ASSERT_EQ(UndoList.Count(), 1);
  AnsiString name;
  UndoList.GetUndoName(name);
  // The step is named with the Japanese word for "add"; undoing it takes the object off the site
  // again.
  EXPECT_EQ(name, "追加"_sj);
  UndoList.Undo();
  EXPECT_EQ(SiteObjects(), 0);
  EXPECT_FALSE(TLOCreator().InsertObject(&site, "TNoSuchTool"));
}

TEST_F(ObjectCreator, HooksOfTheLayoutWindowRun) {
  int newObjects = 0, resets = 0;
  // The hook runs for both tools, even for the bar code whose insertion then fails for want of a
  // dialog. Code in this hook must therefore not assume that the object will stay.
  LOCreatorHooks().NewObject = [&](TDrawObject* o) {
    ++newObjects;
    o->SetSelected(true);
  };
  LOCreatorHooks().ResetMoveModes = [&] { ++resets; };
  EXPECT_TRUE(TLOCreator().InsertObject(&site, "TLORect"));
  EXPECT_FALSE(TLOCreator().InsertObject(&site, "TLOJANCode"));
  // The lambdas hold references to this test's local counters, so the shared hooks must be emptied
  // before the test returns.
  LOCreatorHooks() = {};
  EXPECT_EQ(newObjects, 2);
  EXPECT_EQ(resets, 1) << "only an inserted object resets the move modes";
}

TEST_F(ObjectCreator, APlaceholderBecomesTheProfileObjectItStandsFor) {
  TProfileInfo2 profile;
  // Fills the record with empty values first, so that the field numbers set below exist.
  for (int i = 0; i < 56; ++i) profile.GetValues().Add("");
  profile.SetValue(1, "Yamada");
  profile.SetValue(13, "http://example.jp/");
  CurrentDocumentProfile() = [&] { return &profile; };
  // Makes a new placeholder for each call, because InsertNewObject replaces the one it gets and
  // the test does not free it.
  auto placeholder = [] {
    auto* p = new TLOInsertionCreator;
    p->SetInsertionKind(ikQRUrlDocomo);
    p->SetBounds(10, 10, 200, 200);
    return p;
  };
  Answer(false);
  EXPECT_FALSE(InsertNewObject(&site, placeholder(), true, false));
  // A cancelled dialog leaves neither the placeholder nor the object made from it.
  EXPECT_EQ(SiteObjects(), 0);
  EXPECT_EQ(UndoList.Count(), 0);
  DODesignerList().Remove(answer);
  Answer(true);
  ASSERT_TRUE(InsertNewObject(&site, placeholder(), true, false));
  // The function refers to the local profile, so it must not outlive this test.
  CurrentDocumentProfile() = nullptr;
  TDOList list;
  site.GetObjects(list, false);
  ASSERT_EQ(list.Count(), 1);
  auto* qr = dynamic_cast<TLOProfileQR*>(list.Items(0));
  ASSERT_NE(qr, nullptr);
  EXPECT_EQ(qr->Owner(), &site);
  EXPECT_EQ(qr->QRType(), prqtDoCoMo);
  EXPECT_EQ(qr->QRKind(), prqkURL);
  EXPECT_EQ(qr->QRUrl(), "http://example.jp/");
  // The object keeps the number of the field its URL came from as well as the text.
  EXPECT_EQ(qr->QRUrlID(), 13);
  EXPECT_EQ(UndoList.Count(), 1);
  EXPECT_EQ(site.ComponentCount(), 1) << "the placeholder is gone";
}

TEST_F(ObjectCreator, TheActiveWindowsStyleAndMoveModesOnInsertion) {
  int first = 0, second = 0;
  // The addresses of the two counters serve as keys for two windows. The last one set is active,
  // and removing the other leaves it in place.
  SetNewObjectStyleHandler(&first, [&](TDrawObject*) { ++first; });
  SetNewObjectStyleHandler(&second, [&](TDrawObject*) { ++second; });
  SetNewObjectStyleHandler(&first, nullptr);  // the window closing is no longer the active one
  // Inserting an object turns these three modes off and leaves StepMove alone.
  MoveModeOptions().CircumMode = MoveModeOptions().ParallelOnly = MoveModeOptions().RotateOnMove = true;
  MoveModeOptions().StepMove = true;
  ASSERT_TRUE(InsertNewObject(&site, new TLORect, false, false));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  const TMoveModeOptions& o = MoveModeOptions();
  EXPECT_FALSE(o.CircumMode || o.ParallelOnly || o.RotateOnMove);
  EXPECT_TRUE(o.StepMove) << "the step setting stays";
  SetNewObjectStyleHandler(&second, nullptr);
  // Once the active handler is removed the creator hook is empty too, so the handlers work through
  // that same hook.
  EXPECT_FALSE(LOCreatorHooks().NewObject);
  MoveModeOptions() = TMoveModeOptions{};
}

TEST_F(ObjectCreator, QRTextsComeFromTheProfileByTheirFieldNumbers) {
  TProfileInfo2 profile;
  // Twenty values put field 99, used below, out of range.
  for (int i = 0; i < 20; ++i) profile.GetValues().Add("");
  profile.SetValue(1, "Yamada");
  profile.SetValue(8, "03-0000-0000");
  profile.SetValue(13, "http://example.jp/");
  CurrentDocumentProfile() = [&] { return &profile; };
  TLOProfileQR qr;
  // The default numbers tie the name to field 1, the first telephone number to 8 and the URL to
  // 13. The two fields changed after it have numbers that cannot be looked up, and their texts
  // must survive the fill.
  qr.SetDefaultFieldIDs();
  qr.SetQRTel2("kept");
  qr.SetQRTel2ID(-1);
  qr.SetQREmail2("kept too");
  qr.SetQREmail2ID(99);
  TLOInsertionCreator::FillQRContact(&qr);
  EXPECT_EQ(qr.QRName(), "Yamada");
  EXPECT_EQ(qr.QRTel1(), "03-0000-0000");
  EXPECT_EQ(qr.QRTel2(), "kept") << "a negative number";
  EXPECT_EQ(qr.QREmail2(), "kept too") << "a number beyond the record";
  EXPECT_EQ(qr.QRUrl(), "") << "the URL is the other call's";
  TLOInsertionCreator::FillQRUrl(&qr);
  EXPECT_EQ(qr.QRUrl(), "http://example.jp/");
  CurrentDocumentProfile() = nullptr;
}

TEST_F(ObjectCreator, OldClassNamesInStreamsReadAsCurrentClasses) {
  // A stream of an older text object under the old class name.
  TLOTextVardelV2 text;
  TMemoryStream data;
  WriteComponentToStream(data, &text);
  std::string bytes(static_cast<const char*>(data.Memory()), size_t(data.Size()));
  // A class name in the stream follows its length byte: 0x0f for these 15 characters and 0x07 for
  // the 7 of the old name. Both are replaced together, or the reader would lose its place.
  const std::string current = "\x0fTLOTextVardelV2";
  const size_t at = bytes.find(current);
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, current.size(), "\x07TLOText");
  TMemoryStream old;
  old.WriteBuffer(bytes.data(), int32_t(bytes.size()));
  old.SetPosition(0);
  // With no component passed in, the reader creates one from the class name in the stream. Here
  // "TLOText" means TLOTextVardelV2, while the tool of the same name makes a TLOTextVardelV3.
  std::unique_ptr<TComponent> read(ReadComponentFromStream(old, nullptr));
  EXPECT_EQ(&read->ClassType(), &TLOTextVardelV2::StaticClass());
}

TEST_F(ObjectCreator, FieldToolInsertsABoundTextAfterItsDialog) {
  Answer(true);
  ASSERT_TRUE(TLOCreator().InsertObject(&site, "TLOField"));
  TDOList list;
  site.GetObjects(list, false);
  ASSERT_EQ(list.Count(), 1);
  auto* text = dynamic_cast<TLOTextVardelV3*>(list.Items(0));
  ASSERT_NE(text, nullptr);
  // A field text made by the tool, without a placeholder, starts out bound to field 2.
  EXPECT_EQ(text->FieldNo(), 2);
  EXPECT_TRUE(text->GetAutoSize());
  EXPECT_EQ(text->ShadowColor().Color(), TColor(0x808080));
  EXPECT_TRUE(text->Selected());
}

TEST_F(ObjectCreator, AFieldPlaceholderBecomesABoundTextWithTheProfileValue) {
  TProfileInfo2 profile;
  for (int i = 0; i < 56; ++i) profile.GetValues().Add("");
  profile.SetValue(7, "Tokyo");
  CurrentDocumentProfile() = [&] { return &profile; };
  TLOInsertionCreator placeholder;
  placeholder.SetInsertionKind(ikString);
  placeholder.SetFieldNumber(7);
  placeholder.SetAlign(2);
  std::unique_ptr<TLabelObject> made(placeholder.Expand());
  // The profile is detached before the checks, so the text must already hold its own value.
  CurrentDocumentProfile() = nullptr;
  auto* text = dynamic_cast<TLOTextVardelV3*>(made.get());
  ASSERT_NE(text, nullptr);
  // The object's field number is one higher than the placeholder's: 7 becomes 8, while the text
  // still comes from profile value 7.
  EXPECT_EQ(text->FieldNo(), 8);
  EXPECT_EQ(text->BaseText(), "Tokyo");
  EXPECT_EQ(text->GetAlign(), 2);
  placeholder.SetInsertionKind(ikMark);
  // No profile is set any more, yet a mark placeholder still expands to a photo object.
  std::unique_ptr<TLabelObject> photo(placeholder.Expand());
  auto* mark = dynamic_cast<TLOProfilePhoto*>(photo.get());
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->PhotoType(), ptMark);
}

TEST_F(ObjectCreator, ABackgroundCoversTheWholeSiteAndStaysUnselectable) {
  Answer(true);
  ASSERT_TRUE(TLOCreator().InsertObject(&site, "TLOBackImage"));
  TDOList list;
  site.GetObjects(list, false);
  ASSERT_EQ(list.Count(), 1);
  auto* back = dynamic_cast<TLOBackImageV3*>(list.Items(0));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->ObjectRect().Left, 0);
  EXPECT_EQ(back->ObjectRect().Top, 0);
  // The rectangle is the logical size given in SetUp, 910 by 550, starting at the origin.
  EXPECT_EQ(back->ObjectRect().Right, 910);
  EXPECT_EQ(back->ObjectRect().Bottom, 550);
  EXPECT_FALSE(back->Selectable());
  EXPECT_FALSE(back->Enabled());
  // Unlike the other objects inserted after a dialog, a background is not selected, though it
  // still gets its undo step.
  EXPECT_FALSE(back->Selected());
  EXPECT_EQ(back->FillColor().Color(), TColor(0xFFFFFF));
  EXPECT_EQ(UndoList.Count(), 1);
}

namespace {

// Makes a counted picture object for the paste tool.
class TCountedImage : public TLOImage {
 public:
  TCountedImage() { ++Live; }
  ~TCountedImage() override { --Live; }
  // Counts the objects alive, so a leaked one shows as a value above zero.
  static inline int Live = 0;
};

class TCountedImageDesigner : public TDODesigner {
 public:
  TComponent* CreateComponent(const AnsiString& Name) override {
    // Answers the paste tool only and gives null for other names.
    return Name == "TLOImagePaste" ? new TCountedImage : nullptr;
  }
};

}  // namespace

TEST_F(ObjectCreator, AFailingSetUpFreesTheNewObject) {
  vn::graphics::InitializePictureFormats();
  auto* designer = new TCountedImageDesigner;
  DODesignerList().Add(designer);
  // A picture on the clipboard that does not read.
  Clipboard()->SetAsBytes(CF_DIB_FORMAT, std::string("\x28\0\0\0damaged", 11));
  // The clipboard data announces a 40-byte bitmap header but has 11 bytes in all, so reading it
  // throws. The zero count after that shows that the new object does not outlive the exception,
  // and neither the site nor the undo list keeps a trace.
  EXPECT_THROW(DODesignerList().InsertObject(&site, "TLOImagePaste"), Exception);
  EXPECT_EQ(TCountedImage::Live, 0);
  EXPECT_EQ(SiteObjects(), 0);
  EXPECT_EQ(UndoList.Count(), 0);
  DODesignerList().Remove(designer);
}
