// The open dialog: the documents of a folder by the previews of their
// labels, a blank square for one without labels, and the choice.
#include "dialogs/content/document_browser.h"

#include <QApplication>
#include <QTest>

#include <fstream>

#include "base/controls/image_pack_controls.h"
#include "base/recent_history.h"
#include "dialogs/dialog_test_support.h"
#include "dialogs/content/template_browser.h"
#include "dialogs/pictures/thumbnail_browser.h"
#include "graphics/image_packs.h"
#include "label/document.h"
#include "layout/objects/rect_objects.h"
#include "layout/site/designers.h"
#include "paper/paper_info.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/std_controls.h"

namespace {

using namespace vn::test;

// Each test gets a "docs" folder of its own below the test root, filled by Document with real
// files, so the browser reads what the label code itself saved.
class DocumentBrowserPictures : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    docs = root / "docs";
    std::filesystem::create_directories(docs);
  }
  // Saves a document in which just the given labels have content; an empty list gives a file
  // without labels. Numbers must stay below 10, since the sheet holds 2 by 5 faces. In tenths of a
  // millimetre they fit the page: 100 + 2 * 910 = 1920 of 2100 across, and 100 + 5 * 550 = 2850 of
  // 2970 down.
  void Document(const std::string& Name, std::initializer_list<int> Labels) {
    auto paper = std::make_unique<TMatrixPaperInfo>();
    paper->SetPaperName("cards");
    paper->SetWidth(2100);
    paper->SetHeight(2970);
    paper->SetLeftOffset(100);
    paper->SetTopOffset(100);
    paper->SetFaceWidth(910);
    paper->SetFaceHeight(550);
    paper->SetFaceCountX(2);
    paper->SetFaceCountY(5);
    paper->SetFacePurpose("Vardel");
    TLabelData doc;
    doc.SetPaperInfo(paper.get());
    doc.SetSeparatelyDesign(true);
    for (int l : Labels) {
      TOwnedDOList list;
      auto r = std::make_unique<TLORect>();
      // The left edge moves with the label number, so label 3 starts at 220 instead of 100. With
      // the different colour this tells the previews apart.
      r->SetObjectRect({100 + l * 40, 100, 500, 400});
      r->SetFillInside(true);
      r->FillColor().SetColor(l == 0 ? clRed : clBlue);
      list.Add(std::move(r));
      doc.WriteLabelObjects(l, list.List());
      // The preview is made from the objects just written, so it has to follow WriteLabelObjects,
      // and both must come before the save.
      doc.MakePreview(l);
    }
    doc.SaveToFile(vn::Utf8ToSjis((docs / Name).string()));
  }
  // Until every thumbnail is made (or five seconds went by).
  static void WaitForThumbnails(TfrmImageBrowser* Browser, int Count) {
    // A time limit keeps a lost thumbnail from hanging the test. Running out of time is not
    // reported here; the function simply returns.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int fetched = 0; fetched < Count && std::chrono::steady_clock::now() < end;) {
      // The thumbnails arrive from a loader thread, so the window thread has to keep handling
      // events while it collects them. The inner loop then takes all that are ready before waiting
      // again.
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      while (Browser->FetchLoadedThumbnail()) ++fetched;
    }
    QApplication::processEvents();
  }
  std::filesystem::path docs;
};

TEST_F(DocumentBrowserPictures, TheOpenDialogListsAFoldersLabelsAndGivesTheChoice) {
  Document("a.kd6", {0, 3});
  Document("b.kd6", {});
  std::ofstream(docs / "notes.txt") << "not a document";
  TfrmOpenFile dialog;
  TfrmLabelDataBrowser* browser = dialog.frmLabelDataBrowser;
  browser->edtPath->SetText(vn::Utf8ToSjis(docs.string()));
  // Enter in the folder edit reads the folder typed.
  dialog.Show();
  browser->edtPath->SetFocus();
  QTest::keyClick(browser->edtPath->Handle(), Qt::Key_Return);
  // Two entries come from a.kd6, labels 0 and 3, and one from b.kd6; notes.txt is passed over.
  ASSERT_EQ(browser->Entries().GetCount(), 3);
  EXPECT_EQ(browser->Folder(), vn::Utf8ToSjis(docs.string() + "/"));
  EXPECT_TRUE(browser->Entries().GetItem(2)->WholeFile) << "b.kd6 has no label";
  // The enabled state is worked out by the action's Update, which the test calls itself so as not
  // to depend on idle time.
  dialog.actOK->Update();
  EXPECT_FALSE(dialog.actOK->Enabled()) << "nothing chosen yet";
  // Index 1 is the second label of a.kd6, which is label 3: entries count the labels that have
  // content, not the places on the sheet.
  browser->frmBrowser->SetSelectedIndex(1);
  dialog.actOK->Update();
  EXPECT_TRUE(dialog.actOK->Enabled());
  EXPECT_EQ(browser->GetSelected()->LabelNo, 3);

  // A label's own preview, and a white square for the whole file.
  TPictureEx picture;
  LoadEntryPicture(*browser->Entries().GetItem(0), picture);
  ASSERT_NE(picture.Graphic(), nullptr);
  EXPECT_GT(picture.Width(), 0);
  LoadEntryPicture(*browser->Entries().GetItem(2), picture);
  EXPECT_EQ(picture.Width(), 100);
  WaitForThumbnails(browser->frmBrowser, 3);
  SaveDialogPicture(dialog.Handle(), "open_file");
  dialog.Close();
}

TEST_F(DocumentBrowserPictures, TheVersionOneMarkIsReadBeforeAnyThumbnailIs) {
  // The loader thread only copies it; reading it there would race the window thread.
  TfrmLabelDataBrowser documents;
  TfrmTemplateBrowser templates;
  // Neither frame has been shown or given any events, so the picture must already be loaded by the
  // end of construction.
  for (TMatrixImagePack* mark : {documents.MatrixImagePack1, templates.MatrixImagePack1}) {
    ASSERT_NE(mark->Image().Graphic(), nullptr);
    EXPECT_FALSE(mark->Image().Graphic()->Empty());
  }
}

TEST_F(DocumentBrowserPictures, TheMainWindowsChooserGivesTheFileSheetAndLabel) {
  Document("a.kd6", {0, 3});
  TfrmLabelDataBrowser probe;
  // The history's newest folder opens first.
  probe.HistoryManager1->Add(vn::Utf8ToSjis(docs.string()));
  AnsiString file;
  // Starting from -5 shows that the call really fills in both numbers.
  int sheet = -5, label = -5;
  // The answer is queued first, because the chooser blocks until its dialog is closed. A failed
  // ASSERT inside leaves only this lambda, not the test.
  AnswerModal(TDialogExit::Ok, [](TCustomForm* Form) {
    auto* dialog = dynamic_cast<TfrmOpenFile*>(Form);
    ASSERT_NE(dialog, nullptr);
    dialog->frmLabelDataBrowser->Rescan();
    dialog->frmLabelDataBrowser->frmBrowser->SetSelectedIndex(1);
    // Brings the OK action up to date with the new selection before the dialog is left through it.
    dialog->actOK->Update();
  });
  ASSERT_TRUE(ChooseDocumentByPreview(nullptr, file, sheet, label));
  EXPECT_EQ(vn::SjisToUtf8(file), (docs / "a.kd6").string());
  EXPECT_EQ(sheet, 0);
  EXPECT_EQ(label, 3);
  AnswerModal(TDialogExit::Cancel);
  EXPECT_FALSE(ChooseDocumentByPreview(nullptr, file, sheet, label));
}

}  // namespace
