/*
 * Turns a plain-text description of a label into a document of the project's model, and checks the
 * finished design by drawing it. Text goes through Parse into a DocumentSource, which
 * BuildDocument combines with a paper from MakeSourcePaper, a profile and the layout objects that
 * MakeObject builds on a temporary site. CheckDesign goes the other way: it reads the objects of
 * label 0 back, draws the content and tests where its ink falls. Lengths are in 0.1 mm; a source
 * counts them from the cut line, a site from the corner of the bleed. Input errors leave as
 * SourceError, with the origin and, where it is known, the line.
 */
#include "doc_content/doc_source.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "graphics/canvas_helpers.h"
#include "graphics/formats/picture_registry.h"
#include "graphics/scaler.h"
#include "graphics/text_measure.h"
#include "label/document.h"
#include "label/label_init.h"
#include "layout/layout_init.h"
#include "layout/objects/line_objects.h"
#include "layout/objects/photo_objects.h"
#include "layout/objects/rect_objects.h"
#include "layout/profiles/profile_fields.h"
#include "layout/profiles/profile_info.h"
#include "layout/site/draw_site.h"
#include "layout/symbols/qr_objects.h"
#include "layout/text/profile_text.h"
#include "paper/paper_info.h"
#include "paper/paper_source.h"
#include "platform/com/guid.h"
#include "platform/gdi/text_api.h"
#include "platform/storage/structured_storage.h"
#include "printing/print_merge.h"

namespace vn::content {

namespace {

// Being noreturn, this lets FieldBySjisName end in a call to it without a return value.
[[noreturn]] void Fail(const std::string& Origin, int Line, const std::string& What) {
  throw SourceError(Origin + ":" + std::to_string(Line) + ": " + What);
}

// "\r" counts as a blank because Load reads in binary mode, so lines ending in CRLF still carry it
// here. A string of blanks alone gives an empty one, before npos could reach substr.
std::string TrimBlanks(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Words split at blanks; "..." keeps blanks (and a "#" inside) in one word,
// and "\n" in it starts a new line.
std::vector<std::string> Tokens(const std::string& Line, const std::string& Origin, int No) {
  // "any" records that a word has begun, even an empty one: "" in quotes yields an empty word,
  // while a run of blanks yields none. Quotes may open inside a word, so prefix="TEL " is a single
  // word that keeps its last blank.
  std::vector<std::string> out;
  std::string word;
  bool quoted = false, any = false;
  for (size_t i = 0; i < Line.size(); ++i) {
    const char c = Line[i];
    if (quoted) {
      // Inside quotes a backslash is special only before "n"; elsewhere it stays as a plain
      // character, and the next quote closes the string.
      if (c == '"')
        quoted = false;
      else if (c == '\\' && i + 1 < Line.size() && Line[i + 1] == 'n')
        word += '\n', ++i;
      else
        word += c;
    } else if (c == '"') {
      quoted = any = true;
    } else if (c == '#') {
      // Only an unquoted "#" gets here. The word collected so far is still pushed after the loop,
      // so round=yes#note gives round=yes.
      break;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      if (any) out.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  // Parse hands over one line at a time, so a quoted string has to close on the line where it
  // opens.
  if (quoted) Fail(Origin, No, "unclosed quote");
  if (any) out.push_back(word);
  return out;
}

// The whole text must be the number: "12mm" stops stoi after 2 of 4 characters and is refused.
// Text without digits and values too large for int make stoi throw, which ends in the same error
// through used = 0.
int Number(const std::string& Text, const std::string& Origin, int Line) {
  size_t used = 0;
  int v = 0;
  try {
    v = std::stoi(Text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != Text.size()) Fail(Origin, Line, "number expected: " + Text);
  return v;
}

// The coordinates each object kind takes.
int CoordinateCount(const std::string& Kind) {
  // Parse takes -1 to mean an unknown kind. A kind added here also needs its own branch in
  // MakeObject, where whatever matches no earlier branch is built as a text.
  if (Kind == "rect" || Kind == "circle" || Kind == "line" || Kind == "text" || Kind == "photo" || Kind == "qr")
    return 4;
  return -1;
}

// Exact match in lower case; "Yes" or "on" count as no, without an error.
bool Yes(const std::string& v) { return v == "yes" || v == "1" || v == "true"; }

// An option that is absent or has an empty value gives Default; one that is present must be
// exactly six hex digits, which also keeps stoul from throwing.
TColor Colour(const ObjectSpec& O, const std::string& Key, const std::string& Origin, TColor Default) {
  const std::string v = O.Option(Key);
  if (v.empty()) return Default;
  if (v.size() != 6 || v.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    Fail(Origin, O.Line, Key + ": colour RRGGBB expected");
  const unsigned long rgb = std::stoul(v, nullptr, 16);
  // TColor keeps red in the lowest byte, so red and blue change places: FF8000 in a source becomes
  // 0x0080FF.
  return TColor((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
}

// Compares with the full catalogue name and returns an index from 0. The caller supplies the
// origin and line for the error, as the name may come from a source or from the sample table.
int FieldBySjisName(const AnsiString& Name, const std::string& Origin, int Line) {
  for (int i = 0; i < kProfileFieldCount; ++i)
    if (ProfileFieldInfo(i).AllName == Name) return i;
  Fail(Origin, Line, "no profile field " + vn::SjisToUtf8(Name));
}

int FieldByName(const std::string& Utf8, const std::string& Origin, int Line) {
  return FieldBySjisName(vn::Utf8ToSjis(Utf8), Origin, Line);
}

// Parse refuses option names that are not in this list, so a new option must be added here as well
// as read in MakeObject. One list serves all kinds: the name is checked, not whether the kind uses
// it.
const std::string kKnownOptions[] = {"fill",    "line",   "width", "round",    "color",   "field",
                                     "font",    "size",   "align", "vertical", "bold",    "spacing",
                                     "leading", "prefix", "bulge", "shadow",   "outline", "kind"};

// Expects a spec that passed Parse: four numbers are read without a check. The object is created
// on Site but not added to it; that is left to BuildDocument.
TDrawObject* MakeObject(const ObjectSpec& O, const std::string& Origin, TDrawSite* Site, int Bleed) {
  const auto& n = O.Numbers;
  // Moves the position from the cut line to the bleed corner where the site begins. With a bleed
  // of 30, "rect 0 0 100 50" becomes left 30, top 30, right 130, bottom 80.
  const TRect box{n[0] + Bleed, n[1] + Bleed, n[0] + n[2] + Bleed, n[1] + n[3] + Bleed};
  if (O.Kind == "rect" || O.Kind == "circle") {
    TLORect* r = O.Kind == "rect" ? new TLORect(Site) : new TLOCircle(Site);
    r->SetObjectRect(box);
    // The presence of "fill" switches the filling on, so without it the inside stays unfilled
    // whatever the default colour.
    const bool filled = !O.Option("fill").empty();
    r->SetFillInside(filled);
    if (filled) r->FillColor().SetColor(Colour(O, "fill", Origin, clWhite));
    const bool lined = !O.Option("line").empty();
    r->FrameColor().SetColor(Colour(O, "line", Origin, clBlack));
    // Without "line" the frame gets width 0 and "width" is not even parsed; with it, the width
    // defaults to 3.
    r->SetFrameWidth(lined ? Number(O.Option("width", "3"), Origin, O.Line) : 0);
    if (O.Kind == "rect" && Yes(O.Option("round"))) r->SetRoundRect(true);
    return r;
  }
  if (O.Kind == "line") {
    auto* l = new TLOLine(Site);
    // The four numbers of a line are two points, not a corner and a size, so the bleed is added to
    // both ends.
    l->SetStartPoint({n[0] + Bleed, n[1] + Bleed});
    l->SetEndPoint({n[2] + Bleed, n[3] + Bleed});
    TColorSpec c;
    c.SetColor(Colour(O, "color", Origin, clBlack));
    l->SetLineColor(&c);
    l->SetLineWidth(Number(O.Option("width", "3"), Origin, O.Line));
    return l;
  }
  if (O.Kind == "photo") {
    auto* p = new TLOProfilePhoto(Site);
    // Only "mark" selects the mark; other values fall back to the face photo.
    p->SetPhotoType(O.Option("kind", "face") == "mark" ? ptMark : ptFace);
    p->SetObjectRect(box);
    return p;
  }
  if (O.Kind == "qr") {
    auto* q = new TLOProfileQR(Site);
    q->SetDefaultFieldIDs();
    q->SetObjectRect(box);
    return q;
  }
  // text
  auto* t = new TLOTextVardelV3(Site);
  const std::string field = O.Option("field");
  // The two sides are equal when both are missing or both are given, and either case is an error.
  // An empty literal counts as missing.
  if (field.empty() == O.Literal.empty()) Fail(Origin, O.Line, "a text takes a field or its own words");
  const std::string face = O.Option("font");
  TFont font;
  // Starts from the object's own font, so that settings not changed below keep their values, and
  // puts the result back in one SetFont.
  font.Assign(&t->Font());
  font.SetName(face.empty() ? "ＭＳ Ｐゴシック"_sj : vn::Utf8ToSjis(face));
  // An unmapped face stops the build here, with the source line in the message.
  if (!IsMappedFace(font.Name())) Fail(Origin, O.Line, "the font layer maps no face " + face);
  font.SetCharset(SHIFTJIS_CHARSET);
  font.SetSize(Number(O.Option("size", "9"), Origin, O.Line));
  font.SetStyle(Yes(O.Option("bold")) ? TFontStyles{fsBold} : TFontStyles{});
  t->SetFont(font);
  t->TextColor().SetColor(Colour(O, "color", Origin, clBlack));
  const std::string align = O.Option("align", "left");
  if (align != "left" && align != "center" && align != "right")
    Fail(Origin, O.Line, "align: left, center or right");
  t->SetAlign(align == "left" ? taLeftAlign : align == "center" ? taCenterAlign : taRightAlign);
  t->SetCharSpacing(Number(O.Option("spacing", "0"), Origin, O.Line));
  t->SetLineSpacing(Number(O.Option("leading", "0"), Origin, O.Line));
  if (Yes(O.Option("vertical"))) t->SetVertical(true);
  // Naming a colour is what turns the shadow on, so Colour's default does not come into play; the
  // outline below works the same way.
  if (!O.Option("shadow").empty()) {
    t->SetShadow(4);
    t->ShadowColor().SetColor(Colour(O, "shadow", Origin, clGray));
  }
  if (!O.Option("outline").empty()) {
    t->SetOutline(true);
    t->SetOutLineWidth(10);
    t->OutlineColor().SetColor(Colour(O, "outline", Origin, clWhite));
  }
  if (!field.empty()) {
    // FieldByName counts from 0 and the object is given one more: the first catalogue field is
    // passed as 1.
    t->SetFieldNo(FieldByName(field, Origin, O.Line) + 1);
    t->SetAddedText(vn::Utf8ToSjis(O.Option("prefix")));
  } else {
    TStringList lines;
    // SetText splits at line breaks, so a "\n" that Tokens put into the literal becomes a separate
    // line of the text.
    lines.SetText(vn::Utf8ToSjis(O.Literal));
    t->SetText(lines);
  }
  // The box is set once font, alignment and words are in place, and before auto size, which fits
  // the text to its content from the edge its alignment names.
  t->SetObjectRect(box);
  const int bulge = Number(O.Option("bulge", "0"), Origin, O.Line);
  // Bulge and auto size exclude each other: a bulged text keeps the box as given.
  if (bulge != 0)
    t->SetBulge(bulge);
  else
    t->SetAutoSize(true);
  return t;
}

// Tells content from decoration for CheckDesign. The casts also match derived classes; rectangles,
// circles and lines do not match and may therefore run into the bleed.
bool IsContent(TDrawObject* Obj) {
  return dynamic_cast<TLOText*>(Obj) || dynamic_cast<TLOImage*>(Obj) || dynamic_cast<TLOQRCode*>(Obj);
}

}  // namespace

// The first of several equal keys wins: "size=9 size=12" gives 9. A key with an empty value
// returns that empty string, not Default, so "size=" on a text fails later as a missing number.
std::string ObjectSpec::Option(const std::string& Key, const std::string& Default) const {
  for (const auto& [k, v] : Options)
    if (k == Key) return v;
  return Default;
}

// Works line by line in a single pass and throws at the first error, so the caller gets either a
// complete source or none. If a document key is repeated, the later line replaces the earlier one.
DocumentSource DocumentSource::Parse(const std::string& Utf8, const std::string& Origin) {
  DocumentSource d;
  d.Origin = Origin;
  std::istringstream in(Utf8);
  int no = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++no;
    // Tokens runs on key lines too: it finds the first word and shows whether anything is left
    // once comments are dropped.
    const std::vector<std::string> words = Tokens(raw, Origin, no);
    if (words.empty()) continue;
    const std::string& head = words[0];
    // The colon must end the first word, so a blank is needed after it; "paper:A4" would be taken
    // for an object kind and refused.
    if (head.size() > 1 && head.back() == ':') {
      if (!d.Objects.empty()) Fail(Origin, no, "document keys come before the objects");
      const std::string key = head.substr(0, head.size() - 1);
      const size_t colon = raw.find(':');
      // The value is cut from the raw line rather than joined from words, so "name: My label"
      // keeps its inner blanks without quotes. A "#" ends it.
      std::string value = TrimBlanks(raw.substr(colon + 1));
      if (const size_t hash = value.find('#'); hash != std::string::npos)
        value = TrimBlanks(value.substr(0, hash));
      if (value.empty()) Fail(Origin, no, key + ": no value");
      if (key == "paper") {
        d.PaperName = value;
      } else if (key == "face") {
        const std::vector<std::string> v = Tokens(value, Origin, no);
        if (v.size() < 2 || v.size() > 3) Fail(Origin, no, "face: W H [BLEED]");
        d.FaceWidth = Number(v[0], Origin, no);
        d.FaceHeight = Number(v[1], Origin, no);
        d.Bleed = v.size() == 3 ? Number(v[2], Origin, no) : 0;
        // Refusing a width of 0 lets the check after the loop read FaceWidth == 0 as "no face
        // given".
        if (d.FaceWidth <= 0 || d.FaceHeight <= 0 || d.Bleed < 0) Fail(Origin, no, "face: sizes must be positive");
      } else if (key == "turned") {
        d.Turned = Yes(value);
      } else if (key == "purpose") {
        // An empty value was refused above, so "-" is the way to ask for an empty purpose.
        // HasPurpose tells that apart from a source without the key, whose paper keeps its own
        // purpose.
        d.Purpose = value == "-" ? std::string() : value;
        d.HasPurpose = true;
      } else if (key == "name") {
        d.Name = value;
      } else {
        Fail(Origin, no, "unknown key " + key);
      }
      continue;
    }
    ObjectSpec o;
    o.Kind = head;
    o.Line = no;
    const int count = CoordinateCount(head);
    if (count < 0) Fail(Origin, no, "unknown object " + head);
    // Only a minimum is checked here; the words after the coordinates are sorted out in the loop
    // below.
    if (int(words.size()) < 1 + count) Fail(Origin, no, head + " takes " + std::to_string(count) + " numbers");
    for (int i = 1; i <= count; ++i) o.Numbers.push_back(Number(words[size_t(i)], Origin, no));
    // A line is exempt because its last two numbers are an end point, which may be zero or lie
    // left of or above the start.
    if (head != "line" && (o.Numbers[2] <= 0 || o.Numbers[3] <= 0))
      Fail(Origin, no, "width and height must be positive");
    for (size_t i = size_t(count) + 1; i < words.size(); ++i) {
      // Splits at the first "=", so a value may itself contain one: prefix=a=b gives "a=b". Quotes
      // are gone by now, so a quoted word with "=" in it is read as an option as well.
      const size_t eq = words[i].find('=');
      if (eq == std::string::npos) {
        // A bare word is allowed only as the words of a text, and only once.
        if (head != "text" || !o.Literal.empty()) Fail(Origin, no, "key=value expected: " + words[i]);
        o.Literal = words[i];
        continue;
      }
      const std::string key = words[i].substr(0, eq);
      if (std::find(std::begin(kKnownOptions), std::end(kKnownOptions), key) == std::end(kKnownOptions))
        Fail(Origin, no, "unknown option " + key);
      o.Options.emplace_back(key, words[i].substr(eq + 1));
    }
    d.Objects.push_back(std::move(o));
  }
  if (d.PaperName.empty() == (d.FaceWidth == 0)) Fail(Origin, 1, "a document names a paper or a face");
  return d;
}

// An empty file is read as empty text and then fails in Parse, for naming neither a paper nor a
// face.
DocumentSource DocumentSource::Load(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw SourceError(FileName + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), FileName);
}

void InitializeDocumentBuilding() {
  static bool done = false;
  if (done) return;
  done = true;
  vn::graphics::InitializePictureFormats();
  InitializeLayoutModule();
  vn::paper::RegisterPaperClasses();
  InitializeLabelModule();
  vn::InstallCanvasText();
}

// Has to run before BuildDocument and WriteDocument for their output to repeat. The save and print
// dates inside the document are fixed separately, in BuildDocument.
void BeginDeterministicBuild(uint64_t Seed) {
  // 2000-01-01 00:00 UTC in 100 ns ticks since 1601.
  vn::storage::SetFixedFileTime(125911584000000000ull);
  vn::SetGUIDSeed(Seed);
}

// The name is in Shift-JIS and must match in full, including the full-width letters and the blank.
bool IsMappedFace(const AnsiString& Name) {
  static const AnsiString* const faces[] = {&"ＭＳ ゴシック"_sj, &"ＭＳ Ｐゴシック"_sj, &"ＭＳ 明朝"_sj,
                                            &"ＭＳ Ｐ明朝"_sj};
  for (const AnsiString* f : faces)
    if (*f == Name) return true;
  return false;
}

void FillSampleProfile(TProfileInfo2& Profile) {
  // The sample person is one record wherever it appears.
  Profile.SetGuid(vn::MakeGUID("{5A3C1E2B-7D4F-4B6A-9C8E-1F2A3B4C5D6E}"));
  Profile.InitFields();
  // Blanks every value first, so that fields missing from the table below end up empty rather than
  // with an earlier value.
  for (int i = 0; i < Profile.GetValueCount(); ++i) Profile.SetValue(i, "");
  static const std::pair<const AnsiString*, const AnsiString*> values[] = {
      {&"差込"_sj, &"1"_sj},
      {&"氏名"_sj, &"春日 陽菜"_sj},
      {&"ふりがな"_sj, &"かすが ひな"_sj},
      {&"ローマ字"_sj, &"Hina Kasuga"_sj},
      {&"ニックネーム"_sj, &"ひな"_sj},
      {&"郵便番号"_sj, &"123-4567"_sj},
      {&"住所１"_sj, &"東京都花見台市桜町2-14-8"_sj},
      {&"住所２"_sj, &"コーポ若葉 203"_sj},
      {&"TEL"_sj, &"03-1234-5678"_sj},
      {&"FAX"_sj, &"03-1234-5679"_sj},
      {&"携帯電話"_sj, &"090-1234-5678"_sj},
      {&"E-Mail(パソコン)"_sj, &"hina@example.com"_sj},
      {&"URL(パソコン)"_sj, &"https://www.example.com/"_sj},
      {&"ZIP(Personal)"_sj, &"123-4567"_sj},
      {&"Address1(Personal)"_sj, &"2-14-8 Sakuracho, Hanamidai-shi"_sj},
      {&"Address2(Personal)"_sj, &"Tokyo, Japan"_sj},
      {&"TEL(Personal)"_sj, &"+81-3-1234-5678"_sj},
      {&"Mobile(Personal)"_sj, &"+81-90-1234-5678"_sj},
      {&"会社名"_sj, &"株式会社ルミナ企画"_sj},
      {&"部署名１"_sj, &"クリエイティブ部"_sj},
      {&"部署名２"_sj, &"デザイン課"_sj},
      {&"役職"_sj, &"アートディレクター"_sj},
      {&"会社郵便番号"_sj, &"123-0045"_sj},
      {&"会社住所１"_sj, &"東京都花見台市本町1-5-3"_sj},
      {&"会社住所２"_sj, &"ルミナビル 7F"_sj},
      {&"会社TEL1"_sj, &"03-9876-5432"_sj},
      {&"会社TEL2"_sj, &"03-9876-5433"_sj},
      {&"会社FAX"_sj, &"03-9876-5434"_sj},
      {&"会社携帯電話"_sj, &"080-9876-5432"_sj},
      {&"会社E-Mail(パソコン)"_sj, &"kasuga@lumina.example.com"_sj},
      {&"会社URL(パソコン)"_sj, &"https://lumina.example.com/"_sj},
      {&"Company Name"_sj, &"Lumina Planning Inc."_sj},
      {&"Department"_sj, &"Creative Division"_sj},
      {&"Section"_sj, &"Design Section"_sj},
      {&"Position"_sj, &"Art Director"_sj},
      {&"ZIP(Company)"_sj, &"123-0045"_sj},
      {&"Address1(Company)"_sj, &"1-5-3 Honcho, Hanamidai-shi"_sj},
      {&"Address2(Company)"_sj, &"Tokyo, Japan"_sj},
      {&"TEL1(Company)"_sj, &"+81-3-9876-5432"_sj},
      {&"FAX(Company)"_sj, &"+81-3-9876-5434"_sj},
      {&"Mobile(Company)"_sj, &"+81-80-9876-5432"_sj},
      {&"自由項目1"_sj, &"趣味：写真・山歩き"_sj},
  };
  // Fields are found by name, so the table does not depend on catalogue order; a name the
  // catalogue lacks throws SourceError with "sample:0".
  for (const auto& [field, value] : values) Profile.SetValue(FieldBySjisName(*field, "sample", 0), *value);

  // A drawn portrait (a head and shoulders on a soft ground) and a round mark.
  auto portrait = std::make_unique<TBitmap>();
  portrait->SetPixelFormat(pf24bit);
  portrait->SetSize(300, 400);
  TCanvas& c = portrait->Canvas();
  // These literals are in TColor order, blue first: 0xE8DCCF is red CF, green DC, blue E8.
  c.Brush().SetColor(TColor(0xE8DCCF));
  c.FillRect(TRect{0, 0, 300, 400});
  c.Pen().SetColor(TColor(0x6A4F3C));
  c.Brush().SetColor(TColor(0x6A4F3C));
  // The ellipse reaches down to 520 on a bitmap 400 high, so only its upper half shows, as
  // shoulders.
  c.Ellipse(40, 270, 260, 520);
  c.Pen().SetColor(TColor(0x2E3440));
  c.Brush().SetColor(TColor(0x2E3440));
  c.Ellipse(84, 72, 216, 214);
  c.Pen().SetColor(TColor(0xB9D3F0));
  c.Brush().SetColor(TColor(0xB9D3F0));
  // Painted last, so that the face covers most of the dark ellipse and leaves a rim of it as hair.
  c.Ellipse(98, 104, 202, 226);
  TPicture face;
  face.SetGraphicOwned(std::move(portrait));
  Profile.SetFacePicture(&face);
  auto mark = std::make_unique<TBitmap>();
  mark->SetPixelFormat(pf24bit);
  mark->SetSize(200, 200);
  TCanvas& m = mark->Canvas();
  m.Brush().SetColor(clWhite);
  m.FillRect(TRect{0, 0, 200, 200});
  m.Pen().SetColor(TColor(0x8A5A2B));
  m.Brush().SetColor(TColor(0x8A5A2B));
  m.Ellipse(10, 10, 190, 190);
  m.Pen().SetColor(TColor(0x4FB5E8));
  m.Brush().SetColor(TColor(0x4FB5E8));
  m.Polygon({{100, 40}, {160, 150}, {40, 150}});
  TPicture markPicture;
  markPicture.SetGraphicOwned(std::move(mark));
  Profile.SetMarkPicture(&markPicture);
}

// Expects what Parse guarantees: either PaperName is set or the face sizes are positive. Turning
// and purpose are applied last, to both sorts of paper.
std::unique_ptr<TPaperInfo> MakeSourcePaper(const DocumentSource& Source, const TPaperSource& Papers) {
  std::unique_ptr<TPaperInfo> paper;
  if (!Source.PaperName.empty()) {
    const TPaperInfo* shipped = Papers.Find(vn::Utf8ToSjis(Source.PaperName));
    if (!shipped) throw SourceError(Source.Origin + ": no shipped paper " + Source.PaperName);
    // Works on a copy, so turning it or changing its purpose leaves the shipped paper in Papers as
    // it was.
    paper = vn::paper::ClonePaper(*shipped);
  } else {
    auto m = std::make_unique<TMatrixPaperInfo>();
    m->SetPaperName("Layout");
    // Leaves 100 (10 mm) of sheet beyond the bleed on each side. A face 910 wide with a bleed of
    // 30 gives a sheet of 1170: the face runs from 130 to 1040 and its bleed ends at 1070.
    m->SetWidth(Source.FaceWidth + 2 * Source.Bleed + 200);
    m->SetHeight(Source.FaceHeight + 2 * Source.Bleed + 200);
    m->SetLeftOffset(100 + Source.Bleed);
    m->SetTopOffset(100 + Source.Bleed);
    m->SetFaceWidth(Source.FaceWidth);
    m->SetFaceHeight(Source.FaceHeight);
    m->SetFaceCountX(1);
    m->SetFaceCountY(1);
    m->SetFaceMargin(Source.Bleed);
    paper = std::move(m);
  }
  if (Source.Turned) paper->SetLandscape(true);
  // Tests HasPurpose and not the text, since an empty purpose is a valid request.
  if (Source.HasPurpose) {
    const AnsiString purpose = vn::Utf8ToSjis(Source.Purpose);
    // A matrix paper holds one purpose for its faces, while a free paper needs it set on each
    // face.
    if (auto* m = dynamic_cast<TMatrixPaperInfo*>(paper.get())) m->SetFacePurpose(purpose);
    if (auto* f = dynamic_cast<TFreePaperInfo*>(paper.get()))
      for (int i = 0; i < f->Faces().Count(); ++i) f->Faces().GetItem(i)->SetFacePurpose(purpose);
  }
  return paper;
}

std::unique_ptr<TLabelData> BuildDocument(const DocumentSource& Source, const TPaperSource& Papers,
                                          const TProfileInfo2& Profile) {
  std::unique_ptr<TPaperInfo> paper = MakeSourcePaper(Source, Papers);
  auto doc = std::make_unique<TLabelData>();
  doc->SetPaperInfo(paper.get());
  // One design serves all labels, which is why only label 0 is written below.
  doc->SetSeparatelyDesign(false);
  doc->SetDataName(vn::Utf8ToSjis(Source.Name));
  // 2000-01-01, as the storages' time.
  doc->SetLastSave(36526);
  doc->SetLastPrint(36526);
  doc->SetProfileInfo(Profile);
  TFaceInfo face;
  doc->GetPaperInfo()->GetFaceInfo(0, face);
  TRect bleed;
  face.GetBleedRect(bleed);
  // Taken from the face and not from Source.Bleed, which stays 0 when the source names a shipped
  // paper.
  const int margin = face.FaceMargin();

  TDrawSite site;
  site.SetBorder(false);
  // The site covers the bleed rectangle, with its origin at the bleed corner; MakeObject shifts
  // positions by the margin to match.
  site.SetLogSize(bleed.Right - bleed.Left, bleed.Bottom - bleed.Top);
  for (const ObjectSpec& o : Source.Objects) {
    TDrawObject* obj = MakeObject(o, Source.Origin, &site, margin);
    // Objects are added in source order, which is the painting order, and each is on the site
    // before its fields are filled.
    site.AddObject(obj);
    FillProfileFields(obj, Profile, false, true);
  }
  TDOList list;
  // The objects were made on a local site, so they are written to the document before it goes out
  // of scope.
  site.GetObjects(list, false);
  doc->WriteLabelObjects(0, list);
  return doc;
}

void WriteDocument(TLabelData& Document, const std::string& FileName) { Document.SaveToFile(FileName); }

// Judges the drawn pixels rather than the object boxes, so a box may cross the safe area as long
// as its ink does not. Each kind of problem gives at most one message, with a pixel count and the
// first place found.
std::vector<std::string> CheckDesign(TLabelData& Document, const TProfileInfo2& Profile, int Margin) {
  std::vector<std::string> problems;
  TPaperInfo* paper = Document.GetPaperInfo();
  if (!paper || paper->GetFaceCount() == 0) return {"the document has no paper"};
  TFaceInfo face;
  paper->GetFaceInfo(0, face);
  TRect bleed;
  face.GetBleedRect(bleed);
  TRect cut = face.Rect();
  // Puts the cut rectangle into site coordinates: with the bleed starting at 100 and the cut at
  // 130, the cut's left edge becomes 30.
  OffsetRect(cut, -bleed.Left, -bleed.Top);
  const int w = bleed.Right - bleed.Left, h = bleed.Bottom - bleed.Top;

  // The content alone, laid out on a site and drawn twice, on white and on
  // black, so that ink of any colour shows in one of the two.
  constexpr int kScale = 100;
  // The clamping ring a drive holds round the hole: 6 mm.
  constexpr int kHubRing = 60;
  TDOList objects;
  Document.ReadLabelObjects(0, objects);
  TDrawSite site;
  for (TDrawObject* o : objects) {
    // Every object read is placed under the site, but only content is added for drawing, so
    // decoration leaves no ink to count.
    site.InsertComponent(o);
    if (!IsContent(o)) continue;
    site.AddObject(o);
    FillProfileFields(o, Profile, false, false);
  }
  // Held until the function returns, so it spans both the drawing and the reading of the scan
  // lines.
  IPtr<IUnknown> protect = ProtectBitmapCanvases();
  site.SetBorder(false);
  TScaler scaler;
  // 254 units to the inch make one unit 0.1 mm, the unit of the layout.
  scaler.SetUnitDPI(254);
  scaler.SetScale(kScale);
  site.SetScaler(&scaler);
  site.SetLogSize(w, h);
  TBitmap onWhite, onBlack;
  for (TBitmap* b : {&onWhite, &onBlack}) {
    b->SetPixelFormat(pf24bit);
    // The size is read from the site, so the scaler and logical size must be set before this loop.
    b->SetSize(site.Width(), site.Height());
    b->Canvas().Brush().SetColor(b == &onWhite ? clWhite : clBlack);
    b->Canvas().FillRect(TRect{0, 0, site.Width(), site.Height()});
    site.DrawTo(&b->Canvas(), TPoint{0, 0}, kScale);
  }

  const double cx = (cut.Left + cut.Right) / 2.0, cy = (cut.Top + cut.Bottom) / 2.0;
  // Half the cut size less Margin. A margin larger than half the face makes these zero or
  // negative, which the round test below guards against.
  const double rx = (cut.Right - cut.Left) / 2.0 - Margin, ry = (cut.Bottom - cut.Top) / 2.0 - Margin;
  const TFaceShape shape = face.FaceShape();
  const bool round = shape == fsDoughnut || shape == fsEllipse;
  double hub = 0;
  // Radius to keep free on a disc: half the larger hole dimension, plus the ring, plus Margin. A
  // hole of 150 with a margin of 10 gives 75 + 60 + 10 = 145. For other shapes hub stays 0 and the
  // test is skipped.
  if (shape == fsDoughnut || shape == fsRectCD || shape == fsBarrelCD)
    hub = std::max(face.CutCenterWidth(), face.CutCenterHeight()) / 2.0 + kHubRing + Margin;
  int outside = 0, inHub = 0;
  TPoint firstOutside{}, firstHub{};
  for (int y = 0; y < onWhite.Height(); ++y) {
    // The bitmaps are pf24bit, so pixel x starts at byte 3 * x.
    const uint8_t* a = onWhite.ScanLine(y);
    const uint8_t* b = onBlack.ScanLine(y);
    for (int x = 0; x < onWhite.Width(); ++x) {
      // Anti-aliased edges count once they are clearly there.
      const bool ink = std::min({a[3 * x], a[3 * x + 1], a[3 * x + 2]}) < 200 ||
                       std::max({b[3 * x], b[3 * x + 1], b[3 * x + 2]}) > 55;
      // Ink is a channel clearly below white on the white copy or clearly above black on the black
      // one. White text shows only on black and black text only on white; bare ground, 255 and 0,
      // passes neither test.
      if (!ink) continue;
      // Maps the centre of the pixel back to layout units, so the tests hold even if the bitmap's
      // size differs from w by h.
      const double ux = (x + 0.5) * w / onWhite.Width(), uy = (y + 0.5) * h / onWhite.Height();
      // Round faces use the ellipse equation with the shrunken radii. Others use the shrunken
      // rectangle, and fsBarrelCD must also lie within a circle of radius rx, as a disc with
      // straight cut sides.
      bool inside;
      if (round)
        inside = rx > 0 && ry > 0 && std::pow((ux - cx) / rx, 2) + std::pow((uy - cy) / ry, 2) <= 1.0;
      else
        inside = ux >= cut.Left + Margin && ux <= cut.Right - Margin && uy >= cut.Top + Margin &&
                 uy <= cut.Bottom - Margin && (shape != fsBarrelCD || std::hypot(ux - cx, uy - cy) <= rx);
      // The counter goes up only for ink outside, and the position is kept only when it was still
      // 0. Rows are scanned from the top, so this is the topmost such pixel.
      if (!inside && outside++ == 0) firstOutside = {int(ux), int(uy)};
      // Independent of the test above: one pixel can count for both problems.
      if (hub > 0 && std::hypot(ux - cx, uy - cy) < hub && inHub++ == 0) firstHub = {int(ux), int(uy)};
    }
  }
  // A pixel or two of anti-aliasing at an edge is no fault.
  auto where = [&](TPoint p) {
    char buf[64];
    // Gives millimetres from the cut corner, as a source does in tenths, so a place in the bleed
    // to the left or above shows as negative.
    std::snprintf(buf, sizeof buf, "(%.1f mm, %.1f mm)", (p.X - cut.Left) / 10.0, (p.Y - cut.Top) / 10.0);
    return std::string(buf);
  };
  if (outside > 2)
    problems.push_back(std::to_string(outside) + " pixels of content outside the safe area, first at " +
                       where(firstOutside));
  if (inHub > 2)
    problems.push_back(std::to_string(inHub) + " pixels of content on the hub ring, first at " + where(firstHub));
  return problems;
}

}  // namespace vn::content
