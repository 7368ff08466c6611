/*
 * Fetches a paper update over HTTP in two steps. CheckVersion reads a small text file with the
 * release number, its date and the update file's name, and prepares the URL and temporary file
 * names; Download then fetches that file and unpacks it when needed. The names carry the state
 * between them: an empty FDownloadFileName makes Download refuse, and a set FPackedFileName means
 * the file arrives packed. Both steps report errors as false and allow for the object being
 * destroyed while a request runs.
 */
#include "paper/ppr_download.h"

#include <cstdio>

#include "base/path_utils.h"
#include "base/zlib_container.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/mbcs.h"
#include "platform/rtl/str_utils.h"
#include "platform/rtl/string_list.h"

VN_PUBLISHED(TPPRDownload) {
  p.Integer("Port", &TPPRDownload::Port, &TPPRDownload::SetPort);
  p.String("Proxy", &TPPRDownload::Proxy, &TPPRDownload::SetProxy);
  p.Integer("ProxyPort", &TPPRDownload::ProxyPort, &TPPRDownload::SetProxyPort);
  p.String("ProxyUserName", &TPPRDownload::ProxyUserName, &TPPRDownload::SetProxyUserName);
  p.String("UpdaterURL", &TPPRDownload::UpdaterURL, &TPPRDownload::SetUpdaterURL);
}

namespace vn::paper {

namespace {

const char kVersionHeader[] = "KORVEDANT VERSION UP FILE";

// The tokens of a release date: runs of ASCII digits, one double-byte
// character, or one single character, with blanks and full-width spaces
// between them skipped.
std::vector<AnsiString> DateTokens(const AnsiString& text, size_t wanted) {
  std::vector<AnsiString> tokens;
  size_t i = 0;
  while (i < text.size() && tokens.size() < wanted) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c <= 32) {
      ++i;
      continue;
    }
    if (c == 0x81 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x40) {
      i += 2;
      continue;
    }
    size_t end = i + 1;
    if (c >= '0' && c <= '9') {
      while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    } else {
      end = i + vn::SjisCharLen(text, i);
    }
    tokens.push_back(text.substr(i, end - i));
    i = end;
  }
  return tokens;
}

// A token's number; 0 when it is none (or too long to be a date's part).
int TokenNumber(const std::vector<AnsiString>& tokens, size_t index) {
  if (index >= tokens.size()) return 0;
  const AnsiString& t = tokens[index];
  // Nine digits at most, 999999999, fit an int, so n cannot overflow.
  if (t.empty() || t.size() > 9) return 0;
  int n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

// Reads numbers by position and ignores the separators: 2024/5/7 10:20:30 has its numbers at
// tokens 0, 2, 4, 5, 7 and 9. Without a time the missing tokens count as 0, which gives midnight;
// an impossible date gives 0.
TDateTime ParseReleaseDate(const AnsiString& Text) {
  const std::vector<AnsiString> t = DateTokens(Text, 10);
  TDateTime date = 0, time = 0;
  if (!TryEncodeDate(TokenNumber(t, 0), TokenNumber(t, 2), TokenNumber(t, 4), date)) return 0;
  if (!TryEncodeTime(TokenNumber(t, 5), TokenNumber(t, 7), TokenNumber(t, 9), 0, time)) return 0;
  return date + time;
}

bool ParseVersionFile(const AnsiString& Body, TVersionInfo& Info) {
  TStringList lines;
  lines.SetText(Body);
  if (lines.Count() != 3 || !SameText(lines[0], kVersionHeader)) return false;
  TStringList fields;
  fields.SetCommaText(lines[1]);
  if (fields.Count() < 2) return false;
  // A version that is no number counts as 0, and so does an unreadable date; neither makes the
  // file invalid.
  Info.Version = StrToIntDef(fields[0], 0);
  Info.Date = ParseReleaseDate(fields[1]);
  Info.FileName = lines[2];
  return true;
}

// Replaces the part after the last slash: dir/ver.txt and new.ppr give dir/new.ppr. Without a
// slash the result is /new.ppr.
AnsiString UpdateFileURL(const AnsiString& UpdaterURL, const AnsiString& FileName) {
  const size_t slash = UpdaterURL.rfind('/');
  return (slash == AnsiString::npos ? AnsiString() : UpdaterURL.substr(0, slash)) + "/" + FileName;
}

void UnpackUpdateFile(const AnsiString& Source, const AnsiString& Dest, int64_t MaxBytes, bool RequirePacked) {
  try {
    // Declared outside the block, so that src is closed before ZLIBDecompressFile opens Source
    // again.
    bool packed = false;
    {
      TFileStream src(Source, fmOpenRead | fmShareDenyWrite);
      int32_t size = 0;
      packed = ReadZLIBHeader(src, size);
      // The size comes from the header, so a file that declares too much is refused before
      // anything is unpacked.
      if (packed && (size < 0 || size > MaxBytes)) throw EZLibError("the update file is too large");
      if (!packed) {
        if (RequirePacked) throw EZLibError("the update file is not packed");
        if (src.Size() > MaxBytes) throw EInOutError("the update file is too large");
        src.SetPosition(0);
        TFileStream dest(Dest, fmCreate);
        dest.CopyFrom(src, 0);
        dest.Flush();
      }
    }
    if (packed) ZLIBDecompressFile(Source, Dest);
  } catch (...) {
    // Removes a half-written result; a Dest that existed before goes as well.
    DeleteFile(Dest);
    throw;
  }
}

}  // namespace vn::paper

TPPRDownload::TPPRDownload(TComponent* Owner) : TComponent(Owner), FHTTP(new THTTPDownload(this)) {}

TPPRDownload::~TPPRDownload() {
  *FAlive = false;
  if (!FPackedFileName.empty()) DeleteFile(FPackedFileName);
}

void TPPRDownload::DeleteTempFiles() {
  if (!FPackedFileName.empty()) DeleteFile(FPackedFileName);
  if (!FDownloadFileName.empty()) DeleteFile(FDownloadFileName);
  FPackedFileName.clear();
  FDownloadFileName.clear();
}

bool TPPRDownload::CheckVersion() {
  // The flag is shared, so it outlives the object: when Get returns after a destruction, it is
  // tested before any member is touched.
  const std::shared_ptr<bool> alive = FAlive;
  try {
    FHTTP->SetURL(FUpdaterURL);
    FHTTP->SetDownloadMode(false);
    FHTTP->SetMaxSize(vn::paper::kVersionFileLimit);
    FAborted = false;
    FHTTP->Get();
    if (!*alive || FAborted || !FHTTP->Delivered()) return false;
    vn::paper::TVersionInfo info;
    if (!vn::paper::ParseVersionFile(FHTTP->DownloadFileStr(), info)) return false;
    FVersion = info.Version;
    FDate = info.Date;
    FUpdateURL = vn::paper::UpdateFileURL(FUpdaterURL, info.FileName);
    // Download sets no URL of its own and relies on this one.
    FHTTP->SetURL(FUpdateURL);
    // The files of an earlier check are of no more use.
    DeleteTempFiles();
    FDownloadFileName = CreateTempFileName("PPR");
    if (!SameText(ExtractFileExt(info.FileName), ".ppr")) FPackedFileName = CreateTempFileName("PPZ");
    return true;
  } catch (...) {
    return false;
  }
}

bool TPPRDownload::Download() {
  const std::shared_ptr<bool> alive = FAlive;
  bool delivered = false;
  try {
    if (FDownloadFileName.empty()) return false;
    FHTTP->SetDownloadFileName(FPackedFileName.empty() ? FDownloadFileName : FPackedFileName);
    FHTTP->SetMaxSize(FMaxUpdateSize);
    FAborted = false;
    FHTTP->Get();
    if (!*alive) return false;
    if (!FAborted && FHTTP->Delivered()) {
      if (FPackedFileName.empty()) {
        delivered = true;
      } else {
        // A body that is not packed is refused here, and the size limit applies to the unpacked
        // file as well as to the transfer.
        vn::paper::UnpackUpdateFile(FPackedFileName, FDownloadFileName, FMaxUpdateSize, true);
        delivered = true;
      }
    }
  } catch (...) {
    if (!*alive) return false;
    delivered = false;
  }
  if (!FPackedFileName.empty()) DeleteFile(FPackedFileName);
  FPackedFileName.clear();
  if (!delivered) {
    DeleteFile(FDownloadFileName);
    // With the name gone, Download returns false until CheckVersion succeeds again.
    FDownloadFileName.clear();
  }
  return delivered;
}

void TPPRDownload::Abort() {
  // Set before the request is stopped, so that a Get returning from it counts as aborted even if
  // data was delivered.
  FAborted = true;
  FHTTP->Abort();
}
