#include "platform/storage/storage_errors.h"

#include <cerrno>
#include <cstdio>

namespace vn::storage {

AnsiString StgErrorText(HRESULT code) {
  switch (code) {
    case STG_E_INVALIDFUNCTION: return "Unable to perform requested operation.";
    case STG_E_FILENOTFOUND: return "The file or element could not be found.";
    case STG_E_PATHNOTFOUND: return "The path could not be found.";
    case STG_E_ACCESSDENIED: return "Access denied.";
    case STG_E_INSUFFICIENTMEMORY: return "There is insufficient memory available to complete operation.";
    case STG_E_SEEKERROR: return "An error occurred during a seek operation.";
    case STG_E_WRITEFAULT: return "A disk error occurred during a write operation.";
    case STG_E_READFAULT: return "A disk error occurred during a read operation.";
    case STG_E_LOCKVIOLATION: return "A lock violation has occurred.";
    case STG_E_FILEALREADYEXISTS: return "The element already exists.";
    case STG_E_INVALIDPARAMETER: return "Invalid parameter error.";
    case STG_E_MEDIUMFULL: return "There is insufficient disk space to complete operation.";
    case STG_E_INVALIDHEADER: return "The file is not a valid compound file.";
    case STG_E_INVALIDNAME: return "The name is not valid.";
    case STG_E_REVERTED: return "The object has been invalidated by a subsequent change.";
    default: {
      char buf[48];
      std::snprintf(buf, sizeof buf, "OLE error %08X", static_cast<unsigned>(code));
      return buf;
    }
  }
}

void RaiseStg(HRESULT code, const AnsiString& detail) {
  const AnsiString text = detail.empty() ? StgErrorText(code) : StgErrorText(code) + " (" + detail + ")";
  switch (code) {
    case STG_E_FILENOTFOUND:
    case STG_E_PATHNOTFOUND: throw EStgFileNotFound(text, code);
    case STG_E_ACCESSDENIED:
    case STG_E_LOCKVIOLATION: throw EStgAccessDenied(text, code);
    case STG_E_INVALIDNAME: throw EStgInvalidName(text, code);
    case STG_E_INVALIDHEADER: throw EStgNotCompoundFile(text, code);
    case STG_E_MEDIUMFULL: throw EStgMediumFull(text, code);
    case STG_E_READFAULT:
    case STG_E_WRITEFAULT:
    case STG_E_SEEKERROR: throw EStgIoError(text, code);
    default: throw EOleSysError(text, code);
  }
}

void RaiseStgErrno(int err, HRESULT fallback, const AnsiString& detail) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: RaiseStg(STG_E_FILENOTFOUND, detail);
    case EACCES:
    case EPERM:
    case EROFS:
    case EWOULDBLOCK: RaiseStg(STG_E_ACCESSDENIED, detail);
    case ENOSPC:
    case EDQUOT:
    case EFBIG: RaiseStg(STG_E_MEDIUMFULL, detail);
    default: RaiseStg(fallback, detail);
  }
}

}  // namespace vn::storage
