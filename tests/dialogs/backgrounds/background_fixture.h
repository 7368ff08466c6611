#pragma once
// The background dialogs' tests: a small collection of the test's own (two
// directions with sub-genres, a round genre, picture IDs, overlay frames),
// a background on a site with a landscape face, and the run state cleared.
#include "dialogs/backgrounds/background_state.h"
#include "dialogs/pictures/browser_fixture.h"
#include "layout/faces/face_info.h"
#include "layout/objects/back_image.h"
#include "graphics/picture_files.h"
#include "support/shape_site.h"

// The program's undo list (its header clashes with the action list of the windows).
int UndoCount();
AnsiString UndoName();
void UndoLast();
void ClearUndo();

class BackgroundTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    WriteSettingBool("UseColorSpecHistory", false);
    BackgroundRunState() = TBackgroundRunState{};
    Put("BackGrnd/BackGrnd.dat", "[横]\nCaption=横向き\nSubGenre1=花,Data\\BackGrnd\\Yoko\\Hana,1\n"_sj +
                                     "SubGenre2=空,Data\\BackGrnd\\Yoko\\Sora,0\n"_sj +
                                     "[縦]\nCaption=縦向き\nSubGenre1=花,Data\\BackGrnd\\Tate\\Hana,1\n"_sj +
                                     "[丸,*]\nCaption=CD・丸型\nGenre=Data\\BackGrnd\\Maru\n"_sj);
    Put("BackGrnd/BackGrnd.ids", "[Data\\BackGrnd\\Yoko\\Sora]\nBS01=YS01\nBS02=YS02\n"_sj);
    PutBitmap("BackGrnd/Yoko/Hana/BH01.bmp", 40, 30, 0x3366CC);
    PutBitmap("BackGrnd/Yoko/Hana/BH02.bmp", 40, 30, 0x33CC66);
    PutBitmap("BackGrnd/Yoko/Sora/BS01.bmp", 60, 30, 0xCC6633);
    PutBitmap("BackGrnd/Yoko/Sora/BS02.bmp", 60, 30, 0xCCCC33);
    PutBitmap("BackGrnd/Tate/Hana/TH01.bmp", 30, 40, 0x6633CC);
    PutBitmap("BackGrnd/Maru/MR01.bmp", 40, 40, 0x999999);
    Put("BackGrnd/BackFram.dat",
        "[シンプル]\nFolder=Data\\BackGrnd\\Frame\\Simple\\\nFile1=F1.bmp,F1P.bmp,F1B.bmp\nFile2=F2.bmp,F2P.bmp\n"_sj +
            "[花]\nFolder=Data\\BackGrnd\\Frame\\Hana\\\nFile1=H1.bmp,H1P.bmp,H1B.bmp\n"_sj);
    for (const char* f : {"Simple/F1.bmp", "Simple/F1P.bmp", "Simple/F1B.bmp", "Simple/F2.bmp", "Simple/F2P.bmp",
                          "Hana/H1.bmp", "Hana/H1P.bmp", "Hana/H1B.bmp"})
      PutBitmap(std::string("BackGrnd/Frame/") + f, 20, 20, 0x808080);
    back = &site.Add(std::make_unique<TLOBackImageV3>());
    TFaceInfo face;
    face.SetRect(TRect{0, 0, 910, 550});
    back->SetFaceInfo(&face);
    back->SetObjectRect(TRect{0, 0, 910, 550});
    back->FillColor().SetColor(TColor(0x00FFFF));
    ClearUndo();
  }
  std::string Collection(const char* rel) { return (data / "BackGrnd" / rel).string(); }
  // A picture background chosen from the collection before.
  void MakePictureBackground(const char* rel = "Yoko/Sora/BS02.bmp") {
    TPictureEx p;
    ASSERT_TRUE(LoadPictureFile(nullptr, &p, Collection(rel)));
    back->FillColor().ImageData().SetPicture(&p);
    back->FillColor().SetKind(cskBitmap);
    ClearUndo();
  }
  vn::test::ShapeSite site{1000, 600};
  TLOBackImage* back = nullptr;
};
