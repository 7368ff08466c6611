/*
 * Puts a clipboard of numbered formats on top of Qt's MIME-based one. Writes queue in FPending and
 * Flush sends them out as one QMimeData, at once or at the outermost Close. Reads look at the
 * queue first and then at the system clipboard, translating MIME types back into numbers. Private
 * numbers are positions in a name table of this process, so between programs only the name
 * travels.
 */
#include "platform/vcl/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/rtl/little_endian.h"
#include "platform/rtl/str_utils.h"
#include "platform/vcl/application.h"

namespace {

// A format's number is 0xC000 plus its index here. Names are only ever appended, since removing or
// reordering them would change numbers already handed out.
std::vector<AnsiString>& PrivateNames() {
  static std::vector<AnsiString> names;
  return names;
}

constexpr uint16_t kFirstPrivate = 0xC000;
// A private format travels as this prefix and its name, UTF-8 and
// percent-encoded, so that another copy of the program finds it by name.
const char kMimePrefix[] = "application/x-valdernest-";
// Standard formats put there as bytes of ours; the dot keeps them apart
// from every private name.
const char kStandardPrefix[] = "application/x-valdernest.cf-";
constexpr int kMaxNameBytes = 255;

// The MIME types other programs put metafiles under; the first is written.
const char* const kEmfMimes[] = {"image/emf", "image/x-emf"};
const char* const kWmfMimes[] = {"image/wmf", "image/x-wmf"};

// The outside MIME types of a standard metafile format (none for others).
std::vector<QString> MetafileMimes(uint16_t format) {
  // Compared with the types on the clipboard in Formats and GetAsBytes; Flush writes only the
  // first.
  std::vector<QString> out;
  if (format == CF_ENHMETAFILE)
    for (const char* m : kEmfMimes) out.push_back(QString::fromLatin1(m));
  if (format == CF_METAFILEPICT)
    for (const char* m : kWmfMimes) out.push_back(QString::fromLatin1(m));
  return out;
}

// Private formats go by name, standard ones by number: "My Data" ends in -My%20Data and format 8
// in .cf-8. FormatOfMime reverses this, so the two must change together.
QString MimeOf(uint16_t format) {
  if (format >= kFirstPrivate) {
    const std::string name = vn::SjisToUtf8(GetClipboardFormatName(format));
    const QByteArray encoded = QByteArray(name.data(), static_cast<qsizetype>(name.size())).toPercentEncoding();
    return QString::fromLatin1(kMimePrefix) + QString::fromLatin1(encoded);
  }
  return QString::fromLatin1(kStandardPrefix) + QString::number(format);
}

// The format a MIME type of ours stands for; a private one is registered
// when this copy does not know it yet. Outside names are checked first.
bool FormatOfMime(const QString& mime, uint16_t& format) {
  if (mime.startsWith(QLatin1String(kStandardPrefix))) {
    bool ok = false;
    const uint n = mime.mid(int(std::strlen(kStandardPrefix))).toUInt(&ok);
    // Numbers from 0xC000 up are refused because a private number means nothing outside the
    // process that gave it out.
    if (!ok || n == 0 || n >= kFirstPrivate) return false;
    format = static_cast<uint16_t>(n);
    return true;
  }
  if (!mime.startsWith(QLatin1String(kMimePrefix))) return false;
  const QByteArray rest = mime.mid(int(std::strlen(kMimePrefix))).toLatin1();
  // Percent-encoding turns one byte into at most three characters, so anything longer than 255 * 3
  // is refused before decoding. The decoded name is then held to the real limit.
  if (rest.isEmpty() || rest.size() > kMaxNameBytes * 3) return false;
  const QByteArray name = QByteArray::fromPercentEncoding(rest);
  if (name.isEmpty() || name.size() > kMaxNameBytes || name.contains('\0')) return false;
  // Registering here means that merely listing the formats can add names to the table.
  format = RegisterClipboardFormat(vn::Utf8ToSjis(name.toStdString()));
  return format != 0;
}

// A picture of another program as a packed 32-bit DIB (info header, bottom-up rows).
std::string PackedDibOf(const QImage& source) {
  QImage image = source.convertToFormat(QImage::Format_RGB32);
  const int w = image.width(), h = image.height();
  std::string out;
  // A null picture yields an empty string, the same answer as for a missing format.
  if (w <= 0 || h <= 0) return out;
  vn::AppendLE32(out, 40);
  vn::AppendLE32(out, static_cast<uint32_t>(w));
  // A positive height marks the rows as bottom-up, which is why the loop below starts at the last
  // one. At 32 bits a row needs no padding: a 2 by 3 picture gives 40 + 24 = 64 bytes.
  vn::AppendLE32(out, static_cast<uint32_t>(h));
  vn::AppendLE16(out, 1);
  vn::AppendLE16(out, 32);
  vn::AppendLE32(out, 0);  // BI_RGB
  vn::AppendLE32(out, static_cast<uint32_t>(w) * 4u * static_cast<uint32_t>(h));
  vn::AppendLE32(out, 2835);
  vn::AppendLE32(out, 2835);
  vn::AppendLE32(out, 0);
  vn::AppendLE32(out, 0);
  for (int y = h - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const char*>(image.constScanLine(y));
    out.append(row, static_cast<size_t>(w) * 4);  // B,G,R,X in memory
  }
  return out;
}

QClipboard* SystemClipboard() {
  // Qt's clipboard can be used only once an application object exists.
  vn::vcl::EnsureQtApplication();
  return QGuiApplication::clipboard();
}

}  // namespace

VN_PUBLISHED(TClipboard) {}

uint16_t RegisterClipboardFormat(const AnsiString& Name) {
  auto& names = PrivateNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (SameText(names[i], Name)) return static_cast<uint16_t>(kFirstPrivate + i);
  // Checked after the search, so known names still resolve when the table is full. The limit makes
  // 0xFFFE the highest number; 0 means failure.
  if (Name.empty() || names.size() >= 0x3FFF) return 0;
  names.push_back(Name);
  return static_cast<uint16_t>(kFirstPrivate + names.size() - 1);
}

AnsiString GetClipboardFormatName(uint16_t Format) {
  auto& names = PrivateNames();
  if (Format < kFirstPrivate || static_cast<size_t>(Format - kFirstPrivate) >= names.size()) return AnsiString();
  return names[Format - kFirstPrivate];
}

void TClipboard::Open() { ++FOpenCount; }

void TClipboard::Close() {
  // A Close without an Open is ignored, so the count never goes below zero.
  if (FOpenCount == 0) return;
  if (--FOpenCount == 0) Flush();
}

void TClipboard::Clear() {
  // Drops writes queued so far. The flag makes the next Flush start from nothing instead of
  // carrying over the old contents; writes made after Clear in the same bracket still go out.
  FPending.clear();
  FClearPending = true;
  if (FOpenCount == 0) Flush();
}

// Setting new data on Qt's clipboard replaces everything there. Without a Clear, the present
// formats are therefore copied first and the queued ones laid over them. When a format was queued
// twice, the later bytes win.
void TClipboard::Flush() {
  if (!FClearPending && FPending.empty()) return;
  auto* data = new QMimeData;
  const QMimeData* old = FClearPending ? nullptr : SystemClipboard()->mimeData();
  if (old)
    for (const QString& f : old->formats()) data->setData(f, old->data(f));
  for (auto& [format, bytes] : FPending) {
    if (format == CF_TEXT) {
      data->setText(QString::fromStdString(vn::SjisToUtf8(bytes)));
      continue;
    }
    const QByteArray b(bytes.data(), int(bytes.size()));
    data->setData(MimeOf(format), b);
    // Other programs read metafiles under their own names.
    const std::vector<QString> outside = MetafileMimes(format);
    if (!outside.empty()) data->setData(outside.front(), b);
  }
  FPending.clear();
  FClearPending = false;
  // The clipboard takes ownership of data, so it is not deleted here.
  SystemClipboard()->setMimeData(data);
}

std::vector<uint16_t> TClipboard::Formats() const {
  std::vector<uint16_t> out;
  auto add = [&](uint16_t f) {
    // One format can turn up several times, for instance a metafile under both our own type and
    // image/emf, so duplicates are dropped and the first place is kept.
    if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  };
  if (const QMimeData* data = SystemClipboard()->mimeData()) {
    for (const QString& mime : data->formats()) {
      uint16_t f = 0;
      if (FormatOfMime(mime, f)) add(f);
      for (uint16_t m : {CF_ENHMETAFILE, CF_METAFILEPICT})
        for (const QString& outside : MetafileMimes(m))
          if (mime.compare(outside, Qt::CaseInsensitive) == 0) add(m);
    }
    if (data->hasImage()) add(CF_DIB_FORMAT);
    if (data->hasText()) add(CF_TEXT);
  }
  for (auto& [format, bytes] : FPending) add(format);
  return out;
}

bool TClipboard::HasFormat(uint16_t Format) const {
  auto f = Formats();
  return std::find(f.begin(), f.end(), Format) != f.end();
}

std::string TClipboard::GetAsBytes(uint16_t Format) const {
  // Searched from the newest write back, which agrees with Flush, where the last one wins.
  for (auto it = FPending.rbegin(); it != FPending.rend(); ++it)
    if (it->first == Format) return it->second;
  const QMimeData* data = SystemClipboard()->mimeData();
  if (!data) return std::string();
  if (Format == CF_TEXT) return data->hasText() ? vn::Utf8ToSjis(data->text().toStdString()) : std::string();
  const QString mime = MimeOf(Format);
  // Bytes stored under our own type come first, as they are returned unchanged. Types of other
  // programs and the DIB built from a Qt image are tried only after that.
  if (data->hasFormat(mime)) {
    QByteArray bytes = data->data(mime);
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
  }
  for (const QString& outside : MetafileMimes(Format))
    for (const QString& mime : data->formats())
      if (mime.compare(outside, Qt::CaseInsensitive) == 0) {
        const QByteArray bytes = data->data(mime);
        return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
      }
  if (Format == CF_DIB_FORMAT && data->hasImage()) return PackedDibOf(qvariant_cast<QImage>(data->imageData()));
  return std::string();
}

void TClipboard::SetAsBytes(uint16_t Format, const std::string& Data) {
  // Appended without looking for an earlier entry of the same format. Outside a bracket each call
  // flushes by itself, copying the existing formats every time, so several writes are better put
  // between Open and Close.
  FPending.emplace_back(Format, Data);
  if (FOpenCount == 0) Flush();
}

AnsiString TClipboard::AsText() const { return GetAsBytes(CF_TEXT); }
void TClipboard::SetAsText(const AnsiString& Value) { SetAsBytes(CF_TEXT, Value); }

// Created on the first call and shared by all callers, who must not delete it.
TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}
