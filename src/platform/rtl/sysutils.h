/*
 * Defines one root class that carries a message and, through a macro, a tree of empty subclasses
 * that differ only in type. Handlers therefore choose by class: a catch of EStreamError also takes
 * EReadError, and a catch of std::exception can read the text through what().
 */
#pragma once
// Exceptions of the run-time library: a Shift-JIS message, EAbort silent.
#include <exception>

#include "platform/rtl/ansi_string.h"

class Exception : public std::exception {
 public:
  explicit Exception(AnsiString message) : FMessage(std::move(message)) {}
  const AnsiString& Message() const { return FMessage; }
  void SetMessage(const AnsiString& Value) { FMessage = Value; }
  // Points into FMessage, so the text is valid only until SetMessage or the end of this object.
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  AnsiString FMessage;
};

// Inheriting the constructors lets a class be built from a message alone; the macro ends in a
// semicolon, so its uses need none.
#define VN_DECLARE_EXCEPTION(Name, Base) \
  class Name : public Base {             \
   public:                               \
    using Base::Base;                    \
  };

// Silent: the application frame's handler shows nothing for it.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
  using Exception::Exception;
};

VN_DECLARE_EXCEPTION(EConvertError, Exception)
VN_DECLARE_EXCEPTION(EOutOfMemory, Exception)
VN_DECLARE_EXCEPTION(EInOutError, Exception)
VN_DECLARE_EXCEPTION(EStreamError, Exception)
VN_DECLARE_EXCEPTION(EReadError, EStreamError)
VN_DECLARE_EXCEPTION(EWriteError, EStreamError)
VN_DECLARE_EXCEPTION(EFilerError, EStreamError)
VN_DECLARE_EXCEPTION(EFOpenError, EStreamError)
VN_DECLARE_EXCEPTION(EFCreateError, EStreamError)
VN_DECLARE_EXCEPTION(EListError, Exception)
VN_DECLARE_EXCEPTION(EStringListError, Exception)
VN_DECLARE_EXCEPTION(EInvalidOperation, Exception)
VN_DECLARE_EXCEPTION(EInvalidPointer, Exception)
VN_DECLARE_EXCEPTION(EInvalidCast, Exception)
VN_DECLARE_EXCEPTION(EOSError, Exception)
VN_DECLARE_EXCEPTION(EDivByZero, Exception)
VN_DECLARE_EXCEPTION(EInvalidOp, Exception)
VN_DECLARE_EXCEPTION(ERangeError, Exception)
