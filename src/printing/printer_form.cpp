/*
 * Reads a printer's paper forms from its driver into an interface array and finds them by name,
 * size or number. Each kind of search passes a small finder object to the array, which calls its
 * Compare and takes a difference of 0 as a match. The finders reach the items through AsForm, and
 * an index of -1 means that nothing matched. The list is a snapshot taken by Fill and does not
 * follow later changes in the driver.
 */
#include "printing/printer_form.h"

#include <cstdlib>

#include "platform/printing/printer_source.h"
#include "platform/rtl/str_utils.h"
#include "printing/status.h"

using vn::printing::CheckStatus;
using vn::printing::SafeCall;

namespace {
IPtr<IqFormInfo> AsForm(IUnknown* Item) {
  IPtr<IqFormInfo> form;
  // An item of another kind raises an error here, so the callers can use the result without a null
  // test.
  if (!Supports(Item, form)) throw EOleSysError("Not a form", E_NOINTERFACE);
  return form;
}
}  // namespace

TFormInfo::TFormInfo(const AnsiString& Name, TPoint Size, int32_t ID)
    : FName(Name.substr(0, 64)), FSize(Size), FID(ID) {
  FAutoFree = true;
}

bool TFormInfo::GetInterface(const GUID& iid, void** obj) {
  return Offer<IqFormInfo>(this, iid, obj) || TInterfacedObjectEx::GetInterface(iid, obj);
}

HRESULT TFormInfo::GetName(AnsiString& Name) {
  Name = FName;
  return S_OK;
}
HRESULT TFormInfo::GetSize(TPoint& Size) {
  Size = FSize;
  return S_OK;
}
HRESULT TFormInfo::GetID(int32_t& ID) {
  ID = FID;
  return S_OK;
}

bool TFormNameFinder::GetInterface(const GUID& iid, void** obj) {
  return Offer<IqItemFinder>(this, iid, obj) || TAutoFreeInterface::GetInterface(iid, obj);
}
HRESULT TFormNameFinder::Compare(IUnknown* Item, int32_t& Diff) {
  return SafeCall([&] {
    AnsiString name;
    CheckStatus(AsForm(Item)->GetName(name));
    // The comparison ignores case, so "a4" finds "A4".
    Diff = AnsiCompareText(name, FKey);
  });
}

bool TFormSizeFinder::GetInterface(const GUID& iid, void** obj) {
  return Offer<IqItemFinder>(this, iid, obj) || TAutoFreeInterface::GetInterface(iid, obj);
}
HRESULT TFormSizeFinder::Compare(IUnknown* Item, int32_t& Diff) {
  return SafeCall([&] {
    TPoint size;
    CheckStatus(AsForm(Item)->GetSize(size));
    // Differences within the tolerance count as equal, and height matters only when the widths
    // agree. With a tolerance of 10, a form of 2105 x 2970 matches 2100 x 2970; with 0 the width
    // alone already gives 1. The 64-bit subtraction cannot overflow.
    auto within = [this](int64_t d) { return std::llabs(d) <= FTolerance ? 0 : d; };
    const int64_t dx = within(int64_t(size.X) - FKey.X);
    const int64_t d = dx != 0 ? dx : within(int64_t(size.Y) - FKey.Y);
    Diff = d < 0 ? -1 : d > 0 ? 1 : 0;
  });
}

bool TFormIDFinder::GetInterface(const GUID& iid, void** obj) {
  return Offer<IqItemFinder>(this, iid, obj) || TAutoFreeInterface::GetInterface(iid, obj);
}
HRESULT TFormIDFinder::Compare(IUnknown* Item, int32_t& Diff) {
  return SafeCall([&] {
    int32_t id = 0;
    CheckStatus(AsForm(Item)->GetID(id));
    Diff = id - FKey;
  });
}

TPrinterForm::TPrinterForm() {
  FAutoFree = true;
  CreateInterfaceArray(FList);
}

bool TPrinterForm::GetInterface(const GUID& iid, void** obj) {
  return Offer<IqPrinterForm>(this, iid, obj) || TInterfacedObjectEx::GetInterface(iid, obj);
}

void TPrinterForm::Add(const AnsiString& Name, TPoint Size, int32_t ID) {
  int32_t index = 0;
  // The temporary pointer keeps the new form alive during the call and releases it if the list
  // does not take it.
  CheckStatus(FList->Add(IPtr<IqFormInfo>(new TFormInfo(Name, Size, ID)).get(), index));
}

// The old entries go first, so a printer that cannot be opened leaves an empty list and no error.
// Without a mode the driver gets an empty record.
void TPrinterForm::Fill(const AnsiString& Device, const AnsiString&, IqDeviceMode* Mode) {
  CheckStatus(FList->Clear());
  auto driver = vn::printing::OpenPrinter(Device);
  if (!driver) return;
  for (const vn::printing::PaperForm& f : driver->Forms(Mode ? DevModeBytes(Mode) : std::vector<uint8_t>{}))
    Add(f.Name, f.Size, f.Code);
}

HRESULT TPrinterForm::GetForm(int32_t Index, IPtr<IqFormInfo>& Form) {
  return SafeCall([&] {
    IPtr<IUnknown> item;
    CheckStatus(FList->Get(Index, item));
    Form = AsForm(item.get());
  });
}

HRESULT TPrinterForm::GetFormList(IPtr<IqInterfaceArray>& List) {
  List = FList;
  return S_OK;
}

HRESULT TPrinterForm::Search(IqItemFinder* Finder, int32_t& Index) {
  // Callers pass a finder fresh from new, with no reference held. This one keeps it alive for the
  // search and frees it on return, so a finder must not be used afterwards unless the caller holds
  // its own reference.
  IPtr<IqItemFinder> hold(Finder);
  return FList->Search(Finder, Index);
}

HRESULT TPrinterForm::IndexOfName(const AnsiString& Name, int32_t& Index) {
  return Search(new TFormNameFinder(Name), Index);
}

HRESULT TPrinterForm::IndexOfSize(TPoint Size, int32_t& Index) { return Search(new TFormSizeFinder(Size), Index); }

HRESULT TPrinterForm::IndexOfNearSize(TPoint Size, int32_t& Index) {
  const HRESULT hr = IndexOfSize(Size, Index);
  // The near search runs only when the exact one succeeded without a match, so a close size
  // earlier in the list cannot win over an exact one.
  if (FAILED(hr) || Index != -1) return hr;
  return Search(new TFormNearSizeFinder(Size), Index);
}

HRESULT TPrinterForm::IndexOfID(int32_t ID, int32_t& Index) { return Search(new TFormIDFinder(ID), Index); }

HRESULT TPrinterForm::GetNames(AnsiString& Text) {
  return SafeCall([&] {
    AnsiString text;
    int32_t count = 0;
    CheckStatus(FList->GetCount(count));
    for (int32_t i = 0; i < count; ++i) {
      IPtr<IqFormInfo> form;
      CheckStatus(GetForm(i, form));
      AnsiString name;
      CheckStatus(form->GetName(name));
      // Every name gets a line break, the last one too. Text is set only at the end, so a failure
      // leaves the caller's string unchanged.
      text += name + "\r\n";
    }
    Text = text;
  });
}

void CreatePrinterForm(const AnsiString& Device, const AnsiString& Port, IqDeviceMode* Mode,
                       IPtr<IqPrinterForm>& Forms) {
  IPtr<TPrinterForm> forms(new TPrinterForm);
  // The list is filled before it is handed over; if that throws, Forms keeps its old value.
  forms->Fill(Device, Port, Mode);
  Forms = forms;
}
