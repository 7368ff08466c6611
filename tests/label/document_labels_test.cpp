/*
 * Writes lists of layout objects to numbered labels of a document and compares what comes back,
 * for designs, previews, dates and backgrounds. Lists go in topmost first and return bottom first,
 * so expected values stand reversed. FreeObjects deletes the objects and empties the list, which
 * lets one list serve for both writing and reading. To get damaged or older data, tests put bytes
 * straight into a label or preview stream, and close that stream in its own scope before the
 * document reads it.
 */
#include <gtest/gtest.h>

#include "base/zlib_container.h"
#include "layout/objects/alpha_mask.h"
#include "layout/objects/back_image.h"
#include "layout/text/profile_text.h"
#include "layout/text/text_object.h"
#include "graphics/formats/png_image.h"
#include "label/document_streams.h"
#include "label/label_fixture.h"

namespace {

// GoogleTest builds a new fixture for each test, so no label, preview or date carries over from
// one test to the next.
class DocumentLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    InitLabelTests();
    // The paper has 2 x 5 = 10 faces of 910 x 550. The background and preview tests depend on that
    // face size.
    doc.SetPaperInfo(MakePaper("A", 2, 5).get());
  }
  TLabelData doc;
};

using V = std::vector<int32_t>;

}  // namespace

TEST_F(DocumentLabels, WrittenTopFirstReadBottomFirst) {
  WriteValues(doc, 1, {1, 2, 3});
  EXPECT_EQ(LabelValues(doc, 1), (V{3, 2, 1}));
  EXPECT_TRUE(doc.HasLabelData(1));
  EXPECT_FALSE(doc.HasLabelData(0));
  // Writing an empty list removes the label's data, and reading such a label gives an empty list
  // instead of an error.
  WriteValues(doc, 1, {});
  EXPECT_FALSE(doc.HasLabelData(1));
  EXPECT_TRUE(LabelValues(doc, 1).empty());
}

TEST_F(DocumentLabels, ObjectsComeBackWithTheirPropertiesUnownedAndUnnamed) {
  TDOList list;
  TTestLabelObject* a = NewTestObject(5, "first");
  // The name is set only so that the read can show it gone; the caption must survive the same
  // trip.
  a->SetName("Named");
  list.Add(a);
  doc.WriteLabelObjects(0, list);
  list.FreeObjects();
  doc.ReadLabelObjects(0, list);
  ASSERT_EQ(list.Count(), 1);
  auto* read = dynamic_cast<TTestLabelObject*>(list.Items(0));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Caption, "first");
  EXPECT_EQ(read->Owner(), nullptr);
  EXPECT_TRUE(read->Name().empty());
  list.FreeObjects();
}

TEST_F(DocumentLabels, APlainTextKeepsItsClassAndAnOldTextNameStillReads) {
  auto* text = new TLOText;
  text->SetObjectRect({10, 20, 300, 120});
  text->Text().Add("abc");
  text->SetAngle(30);
  text->SetFieldNo(3);
  text->SetHanToZen(true);
  text->SetShadowOffsetX(5);
  text->SetShadowOffsetY(3);
  TDOList list;
  list.Add(text);
  // Serializes a list to bytes, so that two lists can be compared over all their streamed
  // properties at once. The root is local to the call and the objects stay with the list.
  const auto written = [](const TDOList& objects) {
    TLDObjects root(objects);
    TMemoryStream s;
    WriteComponentToStream(s, &root);
    return std::string(static_cast<const char*>(s.Memory()), size_t(s.Size()));
  };
  const std::string before = written(list);
  doc.WriteLabelObjects(0, list);
  list.FreeObjects();
  doc.ReadLabelObjects(0, list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(&list.Items(0)->ClassType(), &TLOText::StaticClass());
  // Equal bytes mean that the angle, field number, shadow offsets and the rest came back
  // unchanged, without a check for each one.
  EXPECT_EQ(written(list), before);
  list.FreeObjects();

  // Older documents named their text objects "TLOText" with the older data.
  auto* old = new TLOTextVardelV2;
  TStringList lines;
  lines.Add("old");
  old->SetText(lines);
  list.Add(old);
  std::string bytes = written(list);
  list.FreeObjects();
  // Class names are stored with a length byte in front: 0x0f is 15, the length of TLOTextVardelV2,
  // and 0x07 is the length of TLOText. Both byte and name must be replaced together, or the reader
  // would take the wrong number of characters and lose its place.
  const std::string current = "\x0fTLOTextVardelV2";
  const size_t at = bytes.find(current);
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, current.size(), "\x07TLOText");
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), int32_t(bytes.size()));
  s.SetPosition(0);
  TLDObjects root;
  ReadComponentFromStream(s, &root);
  ASSERT_EQ(root.ComponentCount(), 1);
  // The stream now says TLOText, yet the reader has to choose the older class from the data that
  // follows the name.
  auto* read = dynamic_cast<TLOTextVardelV2*>(root.Components(0));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Text().Strings(0), "old");
}

TEST_F(DocumentLabels, OneDesignMapsEveryPositionToTheFirst) {
  doc.SetSeparatelyDesign(false);
  WriteValues(doc, 3, {9});
  EXPECT_EQ(LabelValues(doc, 0), (V{9}));
  EXPECT_EQ(LabelValues(doc, 7), (V{9}));
  // The write to position 3 landed in the first label, so with separate designs position 3 has
  // nothing of its own.
  doc.SetSeparatelyDesign(true);
  EXPECT_TRUE(LabelValues(doc, 3).empty());
}

TEST_F(DocumentLabels, PackedAndPlainStreamsReadAlike) {
  WriteValues(doc, 0, {1, 2});
  WriteValues(doc, 1, {1, 2});
  doc.CompressLabelData(1);
  // With false as its last argument the stream gives the bytes as stored, so the ZLIB header is
  // visible. It is released before the label is opened again.
  std::unique_ptr<TStream> raw = doc.OpenLabelStream(1, false, false);
  int32_t size = 0;
  ASSERT_TRUE(ReadZLIBHeader(*raw, size));
  raw.reset();
  EXPECT_EQ(LabelValues(doc, 0), LabelValues(doc, 1));
  doc.CompressLabelData(1);  // already packed: stays as it is
  // Packing twice would put one header inside another and the read would fail, so getting the
  // values back shows that the second call changed nothing.
  EXPECT_EQ(LabelValues(doc, 1), (V{2, 1}));
}

TEST_F(DocumentLabels, DamagedAndUnknownStreamsRaise) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  TMemoryStream good;
  {
    TDOList list;
    list.Add(NewTestObject(1));
    TLDObjects root(list);
    WriteComponentRes(good, vn::label::kLabelData, &root);
    list.FreeObjects();
  }
  std::string bytes(static_cast<const char*>(good.Memory()), size_t(good.Size()));
  std::string unknown = bytes;
  const size_t at = unknown.find("TTestLabelObject");
  ASSERT_NE(at, std::string::npos);
  // The false name is also 16 characters long, so the length byte and the resource size stay right
  // and only the class lookup can fail.
  unknown.replace(at, 16, "TXestLabelObject");
  const Case cases[] = {
      {"no resource header", "TPF0garbage"},
      {"cut short", bytes.substr(0, bytes.size() / 2)},
      {"unknown class", unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::unique_ptr<TStream> s = doc.OpenLabelStream(0, true, false);
      s->WriteBuffer(c.bytes.data(), int32_t(c.bytes.size()));
    }
    TDOList list;
    EXPECT_THROW(doc.ReadLabelObjects(0, list), Exception);
    // A failed read must not leave part of a label in the caller's list.
    EXPECT_EQ(list.Count(), 0);
  }
}

TEST_F(DocumentLabels, WritingDropsThePreviewAndPreviewsReadWithOrWithoutASize) {
  auto png = std::make_unique<TPNGImage>();
  png->SetSize(20, 10);
  TMemoryStream pngData;
  png->SaveToStream(pngData);
  const std::string data(static_cast<const char*>(pngData.Memory()), size_t(pngData.Size()));
  const std::string name = "TPNGImage";
  const uint32_t n = uint32_t(data.size());
  // Both forms start with a length byte and the class name. This one then has the data size in
  // four bytes, while the plain form goes straight on to the PNG data.
  const std::string sized =
      std::string(1, char(name.size())) + name + std::string(reinterpret_cast<const char*>(&n), 4) + data;
  const std::string plain = std::string(1, char(name.size())) + name + data;
  for (const std::string& form : {plain, sized}) {
    WriteValues(doc, 0, {1});
    {
      std::unique_ptr<TStream> s = doc.OpenPreviewStream(0, true);
      s->WriteBuffer(form.data(), int32_t(form.size()));
    }
    ASSERT_TRUE(doc.HasPreview(0));
    TPicture picture;
    ASSERT_TRUE(doc.ReadPreview(0, picture));
    EXPECT_EQ(picture.Width(), 20);
    EXPECT_EQ(picture.Height(), 10);
    // A preview shows the design it was made from, so writing the label again must drop it.
    WriteValues(doc, 0, {2});
    EXPECT_FALSE(doc.HasPreview(0));
  }
}

TEST_F(DocumentLabels, ADamagedPreviewIsNoPreview) {
  const std::string png = "\x89PNG\r\n\x1A\n";
  // Strings with zero bytes inside are built with an explicit length, since a plain literal would
  // end at the first zero. The JPEG entry claims 0x10 = 16 bytes of data but has only two.
  const std::string cases[] = {
      "BM" + std::string(60, '\x7F'),                            // a bitmap header of nonsense
      "\x09TPNGImage" + png + std::string(30, '\0'),             // PNG data cut short
      "\x0ATJPEGImage" + std::string("\x10\0\0\0\xFF\xD8", 6),   // stored JPEG longer than the data
      "\x0BTNoSuchPict" + std::string(8, '\0'),                  // a class nobody registered
      "\x0ETSafetyBitmap" + std::string("\x04\0\0\0BM\0\0", 8),  // a bitmap of four bytes
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.substr(0, 14));
    WriteValues(doc, 0, {1});
    {
      std::unique_ptr<TStream> s = doc.OpenPreviewStream(0, true);
      s->WriteBuffer(bytes.data(), int32_t(bytes.size()));
    }
    TPicture picture;
    // A size of 7 x 7 tells a picture left alone from one that was emptied or half loaded.
    picture.Bitmap().SetSize(7, 7);
    EXPECT_FALSE(doc.ReadPreview(0, picture));
    EXPECT_EQ(picture.Width(), 7) << "the picture is left as it was";
  }
}

TEST_F(DocumentLabels, MakePreviewFitsTheFaceIntoTwoHundredPixels) {
  doc.MakePreview(0);
  EXPECT_FALSE(doc.HasPreview(0)) << "no design, no preview";
  WriteValues(doc, 0, {1});
  doc.MakePreview(0);
  ASSERT_TRUE(doc.HasPreview(0));
  TPicture picture;
  ASSERT_TRUE(doc.ReadPreview(0, picture));
  // The face is wider than high, so its width takes the limit of 200. In proportion the height is
  // 200 * 550 / 910, about 121; the test only requires it to lie between 0 and 200.
  EXPECT_EQ(picture.Width(), 200);
  EXPECT_GT(picture.Height(), 0);
  EXPECT_LT(picture.Height(), 200);
}

TEST_F(DocumentLabels, DateFieldsShowTheDocumentsTimesOnEveryRead) {
  doc.SetLastPrint(EncodeDate(2010, 2, 3));
  doc.SetLastSave(EncodeDate(2011, 4, 5));
  // The stored date differs from the print and save dates, so a read that failed to replace it
  // would show up. Only dufNo keeps it.
  const TDateTime stored = EncodeDate(2001, 1, 1);
  const std::pair<TDateUpdateFlag, TDateTime> cases[] = {{dufNo, stored},
                                                         {dufOpen, doc.OpenTime()},
                                                         {dufPrint, doc.LastPrint()},
                                                         {dufSave, doc.LastSave()}};
  for (auto [flag, expected] : cases) {
    SCOPED_TRACE(int(flag));
    TDOList list;
    auto* date = new TLODate;
    date->SetUpdateFlag(flag);
    date->SetDate(stored);
    list.Add(date);
    doc.WriteLabelObjects(0, list);
    list.FreeObjects();
    doc.ReadLabelObjects(0, list);
    ASSERT_EQ(list.Count(), 1);
    auto* read = dynamic_cast<TLODate*>(list.Items(0));
    ASSERT_NE(read, nullptr);
    EXPECT_DOUBLE_EQ(read->Date(), expected);
    list.FreeObjects();
  }
}

TEST_F(DocumentLabels, BackgroundsFitTheirFaceAndGiveUpTheirFigure) {
  // A blank background alone is no design.
  {
    // With a white fill and no picture set, the background shows nothing, and the label counts as
    // empty although the list holds an object.
    TDOList list;
    auto* blank = new TLOBackImageV3;
    blank->FillColor().SetColor(TColor(0xFFFFFF));
    list.Add(blank);
    doc.WriteLabelObjects(2, list);
    list.FreeObjects();
    EXPECT_FALSE(doc.HasLabelData(2));
  }
  TDOList list;
  list.Add(NewTestObject(1));
  auto* back = new TLOBackImageV3;
  // The 50 x 50 rectangle is far from the face size, so 910 x 550 after the read can only come
  // from fitting. The filter rectangle is what the mask must take over.
  back->SetObjectRect({0, 0, 50, 50});
  back->SetFilterRect({100, 100, 300, 200});
  list.Add(back);  // bottom-most
  doc.WriteLabelObjects(3, list);
  list.FreeObjects();
  // Older documents mark the figure with a colour property of their own.
  std::string bytes;
  {
    std::unique_ptr<TStream> s = doc.OpenLabelStream(3, false, true);
    bytes.resize(size_t(s->Size()));
    s->ReadBuffer(bytes.data(), int32_t(bytes.size()));
  }
  const size_t body = bytes.find("TPF0");
  const std::string cls = "\x0eTLOBackImageV3";
  const size_t at = bytes.find(cls);
  ASSERT_TRUE(body != std::string::npos && at != std::string::npos);
  // The property goes in after the class name and one more byte, the zero length of the empty
  // component name. It takes 1 + 11 bytes for its name and 5 for a 32-bit integer of 255, 17 in
  // all. The literal is split after \x0b because the f of figureColor would otherwise be read as
  // another hex digit.
  bytes.insert(at + cls.size() + 1, std::string("\x0b"
                                                "figureColor"
                                                "\x04\xff\x00\x00\x00",
                                                17));
  // The four bytes before TPF0 hold the length of the component data, which has grown by 17. The
  // offset in body is still right because the insertion came after it.
  const uint32_t length = uint32_t(bytes.size() - body);
  bytes.replace(body - 4, 4, reinterpret_cast<const char*>(&length), 4);
  {
    std::unique_ptr<TStream> s = doc.OpenLabelStream(3, true, false);
    s->WriteBuffer(bytes.data(), int32_t(bytes.size()));
  }
  doc.ReadLabelObjects(3, list);
  // Two objects were written and three come back: the background at the bottom, the mask split off
  // from it, then the test object on top.
  ASSERT_EQ(list.Count(), 3);
  auto* read = dynamic_cast<TLOBackImageV3*>(list.Items(0));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetWidth(), 910);
  EXPECT_EQ(read->GetHeight(), 550);
  auto* mask = dynamic_cast<TLOAlphaMask*>(list.Items(1));
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->ObjectRect().Left, 100);
  EXPECT_EQ(mask->ObjectRect().Right, 300);
  EXPECT_EQ(Values(list)[2], 1);
  list.FreeObjects();
}

// What was read belongs to the read until the caller's list takes it: an
// error while the objects are adjusted frees every one of them.
TEST_F(DocumentLabels, AFailingAdjustmentFreesWhatWasRead) {
  {
    TDOList list;
    for (int i = 0; i < 3; ++i) list.Add(new TCountedLabelObject);
    // The failing background sits between counted objects, so the error strikes with others on
    // both sides of it, and each must be freed whichever way the list is walked.
    list.Insert(1, new TFailingBackImage);
    doc.WriteLabelObjects(0, list);
    list.FreeObjects();
  }
  ASSERT_EQ(TCountedLabelObject::Live, 0);
  TDOList caller;
  caller.Add(NewTestObject(1));  // the caller's own, untouched
  EXPECT_THROW(doc.ReadLabelObjects(0, caller), EReadError);
  EXPECT_EQ(TCountedLabelObject::Live, 0);
  EXPECT_EQ(TFailingBackImage::Live, 0);
  // The list still holds just its own object, so nothing from the failed read was added and
  // nothing of the caller's was freed.
  EXPECT_EQ(caller.Count(), 1);
  caller.FreeObjects();
  // Making the preview reads the label too.
  EXPECT_THROW(doc.MakePreview(0), EReadError);
  EXPECT_EQ(TCountedLabelObject::Live, 0);
  // Without a face to fit there is no failure, and the caller owns them all.
  TLabelData faceless;
  TDOList list;
  list.Add(new TCountedLabelObject);
  list.Add(new TFailingBackImage);
  faceless.WriteLabelObjects(0, list);
  list.FreeObjects();
  faceless.ReadLabelObjects(0, list);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(TCountedLabelObject::Live, 1);
  list.FreeObjects();
}
