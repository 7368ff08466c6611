#pragma once
// The paper forms one printer offers for one device mode: name, paper code
// and portrait size of each, found by name, exact or near size (2 mm) or
// code. Filled once at creation; immutable.
#include "base/interface_base.h"
#include "platform/gdi/types.h"
#include "platform/rtl/ansi_string.h"
#include "printing/device_mode.h"

class IqFormInfo : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{F24EFB8F-A7EA-4E0B-8C6F-0E2AC3F595E6}");
  virtual HRESULT GetName(AnsiString& Name) = 0;
  // 0.1 mm, portrait as the driver reports it.
  virtual HRESULT GetSize(TPoint& Size) = 0;
  // The paper code; 256 is the user-defined size.
  virtual HRESULT GetID(int32_t& ID) = 0;
};

class TFormInfo : public TInterfacedObjectEx, public IqFormInfo {
 public:
  TFormInfo(const AnsiString& Name, TPoint Size, int32_t ID);
  VN_IUNKNOWN_IMPL(TInterfacedObjectEx)
  HRESULT GetName(AnsiString& Name) override;
  HRESULT GetSize(TPoint& Size) override;
  HRESULT GetID(int32_t& ID) override;

 protected:
  bool GetInterface(const GUID& iid, void** obj) override;

 private:
  AnsiString FName;
  TPoint FSize;
  int32_t FID;
};

class IqPrinterForm : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{B53A97F9-54B7-4691-8DAA-A1A3B52EED06}");
  virtual HRESULT GetForm(int32_t Index, IPtr<IqFormInfo>& Form) = 0;
  virtual HRESULT GetFormList(IPtr<IqInterfaceArray>& List) = 0;
  // Each answers -1 when no form matches.
  virtual HRESULT IndexOfName(const AnsiString& Name, int32_t& Index) = 0;
  virtual HRESULT IndexOfSize(TPoint Size, int32_t& Index) = 0;
  virtual HRESULT IndexOfNearSize(TPoint Size, int32_t& Index) = 0;
  virtual HRESULT IndexOfID(int32_t ID, int32_t& Index) = 0;
  // Every name followed by CR LF.
  virtual HRESULT GetNames(AnsiString& Text) = 0;
};

class TPrinterForm : public TInterfacedObjectEx, public IqPrinterForm {
 public:
  TPrinterForm();
  VN_IUNKNOWN_IMPL(TInterfacedObjectEx)
  HRESULT GetForm(int32_t Index, IPtr<IqFormInfo>& Form) override;
  HRESULT GetFormList(IPtr<IqInterfaceArray>& List) override;
  HRESULT IndexOfName(const AnsiString& Name, int32_t& Index) override;
  HRESULT IndexOfSize(TPoint Size, int32_t& Index) override;
  HRESULT IndexOfNearSize(TPoint Size, int32_t& Index) override;
  HRESULT IndexOfID(int32_t ID, int32_t& Index) override;
  HRESULT GetNames(AnsiString& Text) override;

  // Fills the list from the printer's driver (empty when it cannot be opened).
  void Fill(const AnsiString& Device, const AnsiString& Port, IqDeviceMode* Mode);
  void Add(const AnsiString& Name, TPoint Size, int32_t ID);

 protected:
  bool GetInterface(const GUID& iid, void** obj) override;

 private:
  HRESULT Search(IqItemFinder* Finder, int32_t& Index);
  IPtr<IqInterfaceArray> FList;
};

// The finders: Compare answers 0 for the item looked for.
class TFormNameFinder : public TAutoFreeInterface, public IqItemFinder {
 public:
  explicit TFormNameFinder(AnsiString Key) : FKey(std::move(Key)) {}
  VN_IUNKNOWN_IMPL(TAutoFreeInterface)
  HRESULT Compare(IUnknown* Item, int32_t& Diff) override;

 protected:
  bool GetInterface(const GUID& iid, void** obj) override;

 private:
  AnsiString FKey;
};

class TFormSizeFinder : public TAutoFreeInterface, public IqItemFinder {
 public:
  explicit TFormSizeFinder(TPoint Key, int32_t Tolerance = 0) : FKey(Key), FTolerance(Tolerance) {}
  VN_IUNKNOWN_IMPL(TAutoFreeInterface)
  HRESULT Compare(IUnknown* Item, int32_t& Diff) override;

 protected:
  bool GetInterface(const GUID& iid, void** obj) override;

 private:
  TPoint FKey;
  int32_t FTolerance;
};

// Within 20 (2 mm) in both width and height.
class TFormNearSizeFinder : public TFormSizeFinder {
 public:
  explicit TFormNearSizeFinder(TPoint Key) : TFormSizeFinder(Key, 20) {}
};

class TFormIDFinder : public TAutoFreeInterface, public IqItemFinder {
 public:
  explicit TFormIDFinder(int32_t Key) : FKey(Key) {}
  VN_IUNKNOWN_IMPL(TAutoFreeInterface)
  HRESULT Compare(IUnknown* Item, int32_t& Diff) override;

 protected:
  bool GetInterface(const GUID& iid, void** obj) override;

 private:
  int32_t FKey;
};

void CreatePrinterForm(const AnsiString& Device, const AnsiString& Port, IqDeviceMode* Mode,
                       IPtr<IqPrinterForm>& Forms);
