/*
 * Turns a print specification into a table of what each page and position prints, then draws the
 * labels one at a time onto the printer. Print runs the job: for each page PrintPage hands the
 * marked entries to PrintLabel, and PrintFrames then draws lines over the finished labels. Window
 * messages are handled between objects and between positions, so Cancel can arrive in the middle
 * of a page. For that reason the loops keep testing the cancelled flag and the printer's state
 * instead of relying on a check made at the start.
 */
#include "printing/print_site.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "base/app_frame.h"
#include "graphics/phased_progress.h"
#include "label/document.h"
#include "label/label_positions.h"
#include "layout/site/designers.h"
#include "layout/site/lo_interfaces.h"
#include "layout/site/undo.h"
#include "paper/extra_paper_info.h"
#include "paper/paper_info.h"
#include "platform/printing/printer.h"
#include "platform/rtl/numerics.h"
#include "platform/vcl/application.h"
#include "printing/banded_page.h"
#include "printing/paper_view.h"

VN_PUBLISHED(TPrintSite) {}
VN_PUBLISHED(TPrintPreviewSite) {}

// AllLabels overrides the flags. Without it, a position past the end of the flags counts as not
// printed, so an empty list prints nothing.
bool TPrintSpec::IsLabelPrinted(int Position) const {
  if (AllLabels) return true;
  return Position >= 0 && size_t(Position) < LabelFlags.size() && LabelFlags[size_t(Position)];
}

// The list grows on demand: setting position 5 in an empty list makes six flags, the first five
// false. A negative position is ignored.
void TPrintSpec::SetLabelPrinted(int Position, bool Value) {
  if (Position < 0) return;
  if (LabelFlags.size() <= size_t(Position)) LabelFlags.resize(size_t(Position) + 1, false);
  LabelFlags[size_t(Position)] = Value;
}

void MapPrinterToDocument(HDC DC, TPoint Offset) {
  // Each axis at its own resolution: printers with 720 x 360 dpi exist.
  const int rx = std::max(1, GetDeviceCaps(DC, LOGPIXELSX)), ry = std::max(1, GetDeviceCaps(DC, LOGPIXELSY));
  // Together with the next four lines this turns whatever origin the canvas had, plus Offset, into
  // device pixels. It must come before SetMapMode, because LPtoDP has to convert with the old
  // mapping. On a plain pixel canvas an offset of 30 makes the window origin -30, and the viewport
  // origin below becomes 0 - (-30) = 30.
  OffsetWindowOrgEx(DC, -Offset.X, -Offset.Y, nullptr);
  TPoint w{0, 0}, v{0, 0};
  SetWindowOrgEx(DC, 0, 0, &w);
  SetViewportOrgEx(DC, 0, 0, &v);
  LPtoDP(DC, &w, 1);
  SetMapMode(DC, MM_ANISOTROPIC);
  // 254 units span one inch, so a unit is 0.1 mm: at 600 dpi, 254 units cover 600 pixels.
  SetWindowExtEx(DC, 254, 254, nullptr);
  SetViewportExtEx(DC, rx, ry, nullptr);
  SetViewportOrgEx(DC, v.X - w.X, v.Y - w.Y, nullptr);
}

namespace {
template <class I>
I* Ask(TDrawObject* Obj) {
  void* p = nullptr;
  // Null for a null object or one without the interface, which is how MoveObjects passes over
  // objects that cannot be moved.
  return Obj && Obj->QueryInterface(I::IID, &p) == S_OK ? static_cast<I*>(p) : nullptr;
}

void MoveObjects(const TDOList& List, int DX, int DY) {
  for (TDrawObject* o : List)
    if (auto* e = Ask<IDOEncloseBounds>(o)) e->MoveBy(DX, DY);
}

// Plain division rounds towards zero, which would pull negative coordinates inwards: -1 / 254 is
// 0, while this gives -1.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Document units to device pixels of each axis, widened outwards.
TRect ToDevice(HDC DC, const TRect& R) {
  const int rx = std::max(1, GetDeviceCaps(DC, LOGPIXELSX)), ry = std::max(1, GetDeviceCaps(DC, LOGPIXELSY));
  auto down = [](int v, int r) { return int(FloorDiv(int64_t(v) * r, 254)); };
  // Negating before and after the floor rounds up. At 300 dpi, 100 units are 118.1 pixels: a left
  // edge goes to 118, a right edge to 119.
  auto up = [](int v, int r) { return int(-FloorDiv(-(int64_t(v) * r), 254)); };
  return {down(R.Left, rx), down(R.Top, ry), up(R.Right, rx), up(R.Bottom, ry)};
}

// A line drawn once per call, whichever way round its ends are given.
class TMarkList {
 public:
  // The ends are put in order first, so A-B and B-A are the same entry. True only the first time,
  // which tells the caller to draw.
  bool Add(TPoint A, TPoint B) {
    auto a = std::make_pair(A.X, A.Y), b = std::make_pair(B.X, B.Y);
    if (b < a) std::swap(a, b);
    return FLines.insert({a, b}).second;
  }
  bool AddPoint(TPoint P) { return FPoints.insert({P.X, P.Y}).second; }

 private:
  std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> FLines;
  std::set<std::pair<int, int>> FPoints;
};

void Line(TCanvas* C, int X1, int Y1, int X2, int Y2) {
  C->MoveTo(X1, Y1);
  C->LineTo(X2, Y2);
}
}  // namespace

// The scale of 254 per inch makes the site's units 0.1 mm, like the paper's. Without paper
// information the face count stays 0 and the table is empty. BuildTable comes last because it
// needs that count.
TPrintSite::TPrintSite(TLabelData* LabelData, TPrintSpec* Spec, TPhasedProgressBase* Progress)
    : TDrawSite(nullptr), FLabelData(LabelData), FSpec(Spec), FProgress(Progress) {
  SetBorder(false);
  SetVisible(false);
  Scaler()->SetUnitDPI(254);
  if (TPaperInfo* p = FLabelData ? FLabelData->GetPaperInfo() : nullptr) {
    SetLogSize(p->Width(), p->Height());
    FFaceCount = p->GetFaceCount();
  }
  BuildTable();
}

TPrintSite::~TPrintSite() { ClearObjects(); }

// While the job is still drawing this only sets a flag, since the call can come from inside a
// drawing loop that handles messages. The loops then run out by themselves and Print frees the
// objects.
void TPrintSite::Cancel() {
  FCancelled = true;
  if (Printer()->Delivering()) Printer()->WithdrawDelivery();
}

TPaperInfo& TPrintSite::Paper() const { return *FLabelData->GetPaperInfo(); }

// Walks the positions in printing order and moves on to the next profile as labels or sheets are
// used up. With ProfileStart 3 and two labels per profile, the first two counted positions get
// index 2 and the next two get 3; the index is 0-based, ProfileStart 1-based.
void TPrintSite::BuildTable() {
  const TPrintSpec& s = *FSpec;
  const int pages = std::max(0, s.PageCount);
  FTable.assign(size_t(pages) * size_t(FFaceCount), TEntry{});
  if (FFaceCount == 0) return;
  // A per-profile count below one would never move on (and divide by zero).
  const int perLabel = std::max(1, s.LabelsPerProfile), perSheet = std::max(1, s.SheetsPerProfile);
  const bool labelWise = !s.FixedProfile && !s.ProfilePerSheet;
  // The number of labels the profile range fills: profiles 3 to 5 at two labels each give 6.
  const int64_t quota = int64_t(s.ProfileEnd - s.ProfileStart + 1) * perLabel;
  const bool back = FLabelData->CurrentSheetNo() == 1;
  int profile = s.ProfileStart - 1;
  int64_t counted = 0;
  for (int p = 0; p < pages; ++p) {
    for (int j = 0; j < FFaceCount; ++j) {
      // For sheet 1 the profiles are counted in the order of the other side's positions. An index
      // outside the sheet is neither printed nor counted.
      const int i = back ? OtherSideLabelIndex(j, &Paper(), *FLabelData) : j;
      if (i < 0 || i >= FFaceCount) continue;
      // A position with nothing to draw gets no printing entry, but the profile count below does
      // not look at this and may still move past it.
      const bool something = FLabelData->HasLabelData(i) ||
                             (s.PrintPaperImages && FLabelData->GetImagePaperInfo() && [&] {
                               TOwnedDOList images;
                               FLabelData->GetImagePaperInfo()->CopyImages(i, images.List());
                               return images.Count() > 0;
                             }());
      if (s.IsLabelPrinted(i) && something) {
        TEntry& e = FTable[size_t(p) * FFaceCount + i];
        // Only the last page is cut short by the quota. With a quota of 6 and four counted
        // positions a page, the second page starts at 4 and prints just its first two.
        e.Print = s.FixedProfile || s.ProfilePerSheet || p + 1 != pages || counted < quota;
        // -1 means that no profile is filled in and the objects print as they were read.
        e.Profile = e.Print && !s.FixedProfile ? profile : -1;
      }
      if (labelWise) {
        // Unless only printed labels count, a position switched off still uses up its share of the
        // profile.
        const bool counts = !s.CountPrintedLabelsOnly || s.IsLabelPrinted(i);
        if (counts) {
          ++counted;
          if (counted % perLabel == 0) ++profile;
        }
      }
    }
    // With two sheets per profile, pages 0 and 1 share the first profile and page 2 starts the
    // next.
    if (s.ProfilePerSheet && !s.FixedProfile && (p + 1) % perSheet == 0) ++profile;
  }
}

// Outside the table the answer is an entry that prints nothing, so callers need no range check of
// their own.
const TPrintSite::TEntry& TPrintSite::Entry(int Page, int Position) const {
  static const TEntry none;
  if (Page < 0 || Position < 0 || Position >= FFaceCount || size_t(Page) * FFaceCount + Position >= FTable.size())
    return none;
  return FTable[size_t(Page) * FFaceCount + Position];
}

// Deleting from the end shrinks the control list until it is empty; DestroyComponents then frees
// what the site owns besides controls.
void TPrintSite::ClearObjects() {
  while (ControlCount() > 0) delete Controls(ControlCount() - 1);
  DestroyComponents();
}

// The profile is filled in while the objects are still in label coordinates; only then are they
// moved to the corner of the face's bleed rectangle. Objects already on the site stay there, so a
// caller that wants one label alone calls ClearObjects first.
bool TPrintSite::AddLabelObjects(int Page, int Position) {
  const TEntry& e = Entry(Page, Position);
  if (!e.Print) return false;
  TOwnedDOList objects;
  ReadLabel(Position, objects.List());
  if (e.Profile != -1 && FOnFillProfile) FOnFillProfile(objects.List(), e.Profile);
  TRect bleed;
  Paper().GetFaceBleedRect(Position, bleed);
  MoveObjects(objects.List(), bleed.Left, bleed.Top);
  TOwnedDOList images;
  if (FSpec->PrintPaperImages && FLabelData->GetImagePaperInfo()) {
    FLabelData->GetImagePaperInfo()->CopyImages(PaperImageIndex(Position, *FLabelData), images.List());
    MoveObjects(images.List(), bleed.Left, bleed.Top);
    // Only the paper images are turned for landscape, after they have been moved to their place on
    // the paper.
    if (Paper().Landscape()) RotateObjectsForLandscape(images.List(), &Paper(), Position, false);
    for (TDrawObject* o : images.List()) o->SetLayerGroup(-50);
  }
  TDOList all;
  objects.MoveTo(all);
  images.MoveTo(all);
  bool added = false;
  for (int k = 0; k < all.Count(); ++k) {
    TDrawObject* o = all.Items(k);
    // From here the site owns it, whatever happens to the rest.
    InsertComponent(o);
    o->SetSelectable(false);
    o->SetEnabled(false);
    AddObject(o);
    added = true;
  }
  return added;
}

void TPrintSite::ReadLabel(int Position, TDOList& List) {
  if (!FKeepTemplates) {
    FLabelData->ReadLabelObjects(Position, List);
    return;
  }
  // Reading a label decodes its pictures again; a copy shares them.
  std::unique_ptr<TOwnedDOList>& read = FTemplates[Position];
  if (!read) {
    // The slot is filled only after a complete read. If reading throws, it stays empty and the
    // next call reads again instead of copying half a label.
    auto fresh = std::make_unique<TOwnedDOList>();
    FLabelData->ReadLabelObjects(Position, fresh->List());
    read = std::move(fresh);
  }
  // The copies are owned here until the last one is made, so a failure part way frees them and
  // leaves List as it was.
  TOwnedDOList copies;
  for (TDrawObject* o : read->List()) copies.Add(std::unique_ptr<TDrawObject>(CopyDrawObject(o, nullptr)));
  copies.MoveTo(List);
}

bool TPrintSite::Going() const { return Printer()->Printing() && !FCancelled; }

// Handling messages after each object keeps the popup responsive and lets a cancel in. Once
// cancelled, the rest of the band is drawn without steps or messages.
void TPrintSite::DoDrawToProgress(int Index) {
  TDrawSite::DoDrawToProgress(Index);
  if (FCancelled) return;
  if (FProgress) FProgress->StepIt();
  Application->ProcessMessages();
}

// Tests the printer but not the cancelled flag: a cancelled job still completes its band, while an
// aborted one draws nothing more.
void TPrintSite::DrawObject(TDrawObject* Obj) {
  if (Printer()->Printing()) TDrawSite::DrawObject(Obj);
}

void TPrintSite::Print() {
  TPrinter* printer = Printer();
  // Has to come before BeginDoc, as the orientation cannot be changed while a document is
  // printing.
  printer->SetOrientation(Paper().Landscape() ? poLandscape : poPortrait);
  vn::printing::TJobAdjusters adjusters;
  printer->BeginDoc();
  FBanding = ReadSettingInteger("Banding", 1);
  FKeepTemplates = true;
  // Drops the templates on every way out, including an exception, so a later change to the labels
  // is not hidden by old copies.
  struct Forget {
    TPrintSite* Site;
    ~Forget() {
      Site->FKeepTemplates = false;
      Site->FTemplates.clear();
    }
  } forget{this};
  try {
    HDC dc = printer->Canvas()->Handle();
    // The canvas starts at the corner of the printable area, the document at the corner of the
    // paper, hence the subtraction. At 600 dpi an offset of 20 (2 mm) is 47 pixels; with an
    // unprintable border of 100 the result is -53.
    const TPoint offset{MulDiv(FSpec->Offset.X, GetDeviceCaps(dc, LOGPIXELSX), 254) -
                            GetDeviceCaps(dc, PHYSICALOFFSETX),
                        MulDiv(FSpec->Offset.Y, GetDeviceCaps(dc, LOGPIXELSY), 254) -
                            GetDeviceCaps(dc, PHYSICALOFFSETY)};
    // The phases nest as pages, positions, bands and objects. Each level ends its own phase before
    // it steps the one above, and that order must be kept.
    if (FProgress) FProgress->BeginPhase(0, FSpec->PageCount - 1);
    for (int p = 0; printer->Printing() && p < FSpec->PageCount && !FCancelled; ++p) {
      // BeginDoc has already opened the first page. The loop tests for a cancel before this, so a
      // stop between pages adds no blank sheet.
      if (p > 0) printer->NewPage();
      PrintPage(p, offset);
      PrintFrames(offset);
      if (FProgress) FProgress->StepIt();
    }
    if (FProgress) FProgress->EndPhase();
  } catch (...) {
    // A failure must not reach the printer as a finished job.
    ClearObjects();
    if (printer->Printing()) printer->Abort();
    throw;
  }
  ClearObjects();
  // Also reached after a cancel. After an abort the printer is no longer printing, and there is no
  // document to end.
  if (printer->Printing()) printer->EndDoc();
}

void TPrintSite::PrintPage(int Page, TPoint DeviceOffset) {
  if (FProgress) FProgress->BeginPhase(0, FFaceCount - 1);
  for (int j = 0; j < FFaceCount && Going(); ++j) {
    if (Entry(Page, j).Print) PrintLabel(Page, j, DeviceOffset);
    // Positions that print nothing step too, since the phase was opened for all the faces.
    if (FProgress) FProgress->StepIt();
    Application->ProcessMessages();
  }
  if (FProgress) FProgress->EndPhase();
}

void TPrintSite::PrintLabel(int Page, int Position, TPoint DeviceOffset) {
  ClearObjects();
  AddLabelObjects(Page, Position);
  TCanvas* canvas = Printer()->Canvas();
  HDC dc = canvas->Handle();
  IPtr<IUnknown> clip = SaveClipRegion(canvas);
  TFaceInfo face;
  Paper().GetFaceInfo(Position, face);
  {
    const int level = SaveDC(dc);
    // The document mapping is needed only while the region is built, as clipping works in device
    // pixels. RestoreDC would also undo a clip selected before it, so the region is selected
    // afterwards.
    MapPrinterToDocument(dc, DeviceOffset);
    HRGN rgn = face.CreateRegion(canvas, true);
    RestoreDC(dc, level);
    ExtSelectClipRgn(dc, rgn, RGN_AND);
    delete rgn;
  }
  TRect bleed;
  Paper().GetFaceBleedRect(Position, bleed);
  TRect pageRect = ToDevice(dc, bleed);
  // Ten device pixels of slack around the bleed area; the face's clip still limits what reaches
  // the paper.
  InflateRect(pageRect, 10, 10);
  const int banding = FBanding;
  // A resolution in the specification wins. Otherwise a Banding setting of 1 gives 254 and other
  // values give 0; a setting of 0 also turns banding off.
  const int dpi = FSpec->BandDPI != 0 ? FSpec->BandDPI : banding == 1 ? 254 : 0;
  TStretchPrintPage page(canvas, pageRect, DeviceOffset, banding != 0, dpi);
  if (FProgress) FProgress->BeginPhase(0, page.BandCount() - 1);
  // A stop lets the band being drawn reach the paper, and no more.
  while (Going() && page.NextBand()) {
    if (FProgress) FProgress->BeginPhase(0, ControlCount() - 1);
    // The whole label is drawn again for each band, which is why the object phase is opened anew
    // every time.
    DrawTo(page.GetCanvas(), {0, 0}, 100);
    if (FProgress) {
      FProgress->EndPhase();
      FProgress->StepIt();
    }
  }
  if (FProgress) FProgress->EndPhase();
}

void TPrintSite::PrintFrames(TPoint DeviceOffset) {
  // A page stopped part way gets no frames or cut marks.
  if (!Going()) return;
  TCanvas* canvas = Printer()->Canvas();
  HDC dc = canvas->Handle();
  // The mapping must be undone even when drawing fails: PrintLabel works out its pixels on an
  // unmapped canvas.
  const int level = SaveDC(dc);
  try {
    MapPrinterToDocument(dc, DeviceOffset);
    DrawFrames(canvas);
  } catch (...) {
    RestoreDC(dc, level);
    throw;
  }
  RestoreDC(dc, level);
}

void TPrintSite::DrawFrames(TCanvas* Canvas) {
  if (!FLabelData || !FLabelData->GetPaperInfo()) return;
  WithSavedState(Canvas, [&] {
    TPaperInfo& paper = Paper();
    // Shared by all the faces, so an edge or corner common to two neighbours is drawn once. A
    // dashed line drawn twice could fill its own gaps.
    TMarkList marks;
    auto solid = [&] {
      Canvas->Pen().SetStyle(psSolid);
      Canvas->Pen().SetWidth(0);
      Canvas->Pen().SetColor(clBlack);
    };
    auto* matrix = dynamic_cast<TMatrixPaperInfo*>(&paper);
    for (int j = 0; j < FFaceCount && !FCancelled; ++j) {
      if (!FSpec->IsLabelPrinted(j)) continue;
      TFaceInfo face;
      paper.GetFaceInfo(j, face);
      Canvas->Brush().SetStyle(bsClear);
      if (FSpec->PrintFrame) {
        solid();
        face.Draw(*Canvas, false, false);
      }
      const TRect& r = face.Rect();
      const int b = face.FaceMargin();
      // Without a margin the trim line would lie on the frame, so it is left out when the frame is
      // printed.
      if (FSpec->CutLine == 1 && (!FSpec->PrintFrame || b > 0)) {
        Canvas->Pen().SetStyle(psDash);
        Canvas->Pen().SetWidth(0);
        Canvas->Pen().SetColor(clBlack);
        if (b > 0) {
          face.DrawTrimLine(*Canvas, false);
        } else if (face.FaceShape() != fsRect || face.HasCenterHole()) {
          face.Draw(*Canvas, false, false);
        } else {
          const TPoint c[4] = {{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}};
          for (int k = 0; k < 4; ++k)
            if (marks.Add(c[k], c[(k + 1) % 4])) Line(Canvas, c[k].X, c[k].Y, c[(k + 1) % 4].X, c[(k + 1) % 4].Y);
        }
      } else if (FSpec->CutLine == 2) {
        solid();
        // Paper that is not a matrix keeps these values, which put every face on all four borders
        // and give it all the marks.
        int n = 1, m = 1, col = 0, row = 0;
        if (matrix) {
          n = std::max(1, matrix->FaceCountX());
          m = std::max(1, matrix->FaceCountY());
          col = j % n;
          row = j / n;
          // With a gap between columns each face counts as both first and last column, so it gets
          // marks on both sides. The row line below does the same.
          if (matrix->RightMargin() > 0) col = 0, n = 1;
          if (matrix->BottomMargin() > 0) row = 0, m = 1;
          if (paper.Landscape()) {
            // Turns the grid position with the paper, using n before the swap. In a grid of 3
            // columns and 2 rows, column 1 of row 0 becomes column 0 of row 1, in 2 columns and 3
            // rows.
            const int newCol = row, newRow = n - 1 - col;
            col = newCol;
            row = newRow;
            std::swap(n, m);
          }
        }
        // Marks start 0.2 mm outside the face margin and are 2 mm long.
        const int d = b + 2;
        auto mark = [&](int x1, int y1, int x2, int y2) {
          if (marks.Add({x1, y1}, {x2, y2})) Line(Canvas, x1, y1, x2, y2);
        };
        // Only faces on the border of the grid get marks, so none falls on a neighbouring label.
        if (row == 0) {
          mark(r.Left, r.Top - d, r.Left, r.Top - d - 20);
          mark(r.Right, r.Top - d, r.Right, r.Top - d - 20);
        }
        if (col == 0) {
          mark(r.Left - d, r.Top, r.Left - d - 20, r.Top);
          mark(r.Left - d, r.Bottom, r.Left - d - 20, r.Bottom);
        }
        if (col == n - 1) {
          mark(r.Right + d, r.Top, r.Right + d + 20, r.Top);
          mark(r.Right + d, r.Bottom, r.Right + d + 20, r.Bottom);
        }
        if (row == m - 1) {
          mark(r.Left, r.Bottom + d, r.Left, r.Bottom + d + 20);
          mark(r.Right, r.Bottom + d, r.Right, r.Bottom + d + 20);
        }
      } else if (FSpec->CutLine == 3) {
        solid();
        for (TPoint c :
             {TPoint{r.Left, r.Top}, TPoint{r.Right, r.Top}, TPoint{r.Right, r.Bottom}, TPoint{r.Left, r.Bottom}})
          if (marks.AddPoint(c)) {
            Line(Canvas, c.X - 10, c.Y, c.X + 10, c.Y);
            Line(Canvas, c.X, c.Y - 10, c.X, c.Y + 10);
          }
      }
    }
  });
}
