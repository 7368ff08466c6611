#pragma once
// Documents as content: one readable source file per document (UTF-8, the
// format below), made into a document of the project's own document model
// with deterministic bytes, and the checks a design must pass.
//
// A source holds "key: value" lines for the document, then one object a line.
// "#" starts a comment; a value with blanks is written in double quotes, in
// which "\n" starts a new line.
//   paper: NAME           a shipped paper (data/papers) by name, or
//   face: W H [BLEED]     a paper of one rectangular face of W x H
//   turned: yes           the sheet in landscape view (its faces turn too)
//   purpose: ID           the faces' purpose in this document (default: the paper's)
//   name: TEXT            the document's name
// Objects, in painting order (the first is the bottom-most). Positions and
// sizes are in 0.1 mm from the face's top-left corner (the cut line, not the
// bleed); colours are RRGGBB.
//   rect X Y W H [fill=C] [line=C] [width=N] [round=yes]
//   circle X Y W H [fill=C] [line=C] [width=N]
//   line X1 Y1 X2 Y2 [color=C] [width=N]
//   text X Y W H (field=FIELD | "LITERAL") [font=FACE] [size=PT] [color=C]
//        [align=left|center|right] [vertical=yes] [bold=yes] [spacing=N] [leading=N]
//        [prefix=TEXT] [bulge=N] [shadow=C] [outline=C]
//        FIELD is the field's full catalogue name ("氏名", "会社TEL1" ...);
//        the box is where the text may sit: the text is sized to its content
//        and keeps the edge its alignment names (left, centre or right; for
//        vertical text the top of the right-most column); spacing and leading
//        are the character and line spacing.
//   photo X Y W H [kind=face|mark]
//   qr X Y W H [color=C]
// Faces are those the font layer maps: "ＭＳ ゴシック", "ＭＳ Ｐゴシック",
// "ＭＳ 明朝", "ＭＳ Ｐ明朝".
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "layout/site/draw_objects.h"
#include "platform/rtl/ansi_string.h"

class TLabelData;
class TPaperInfo;
class TProfileInfo2;
struct TPaperSource;

namespace vn::content {

class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ObjectSpec {
  std::string Kind;  // rect, circle, line, text, photo, qr
  std::vector<int> Numbers;
  std::vector<std::pair<std::string, std::string>> Options;  // key, UTF-8 value
  std::string Literal;                                       // a text's own words
  int Line = 0;
  // The option's value, Default when absent.
  std::string Option(const std::string& Key, const std::string& Default = "") const;
};

struct DocumentSource {
  std::string Origin;  // file name for messages
  std::string PaperName;
  int FaceWidth = 0, FaceHeight = 0, Bleed = 0;
  bool Turned = false;
  std::string Purpose;  // empty: the paper's own
  bool HasPurpose = false;
  std::string Name;
  std::vector<ObjectSpec> Objects;

  static DocumentSource Parse(const std::string& Utf8, const std::string& Origin);
  static DocumentSource Load(const std::string& FileName);
};

// Calls the lower modules' registration once (layout, papers, document,
// picture formats, the canvas text layer); a Qt application must exist.
void InitializeDocumentBuilding();

// From here on every storage carries one fixed time and every new GUID comes
// from Seed: the same sources make the same bytes.
void BeginDeterministicBuild(uint64_t Seed);

// The fictional person whose record fills the shipped designs and their
// previews (values, a face photo and a mark).
void FillSampleProfile(TProfileInfo2& Profile);

// The paper a source names: a copy of a shipped one (turned, with the
// source's purpose) or a one-face paper. SourceError when unknown.
std::unique_ptr<TPaperInfo> MakeSourcePaper(const DocumentSource& Source, const TPaperSource& Papers);

// The document of a source: its paper, one design for all of its labels,
// filled from Profile (which also becomes the document's profile).
std::unique_ptr<TLabelData> BuildDocument(const DocumentSource& Source, const TPaperSource& Papers,
                                          const TProfileInfo2& Profile);

// Saves with a preview per label, written beside the file and renamed over it.
void WriteDocument(TLabelData& Document, const std::string& FileName);

// The design of label 0 of the current sheet, filled from Profile and laid
// out on a site: where its texts, photos and codes put ink that lies outside
// the face's shape shrunk by Margin (0.1 mm), or on the hub ring of a disc
// (6 mm round the hole, and Margin beyond). Decoration may run to the bleed.
// Empty when the design is sound.
std::vector<std::string> CheckDesign(TLabelData& Document, const TProfileInfo2& Profile, int Margin);

// The faces the font layer maps onto installed fonts.
bool IsMappedFace(const AnsiString& Name);

}  // namespace vn::content
