#pragma once
// One printer device mode record, the public part and the driver's private
// bytes behind it, handed out in the ANSI or the wide layout and converted
// between them on demand (names through the system code page, the fixed
// blocks copied). The unit of exchange between the printer configuration,
// the driver extensions and the borderless adjusters.
#include <cstdint>
#include <vector>

#include "base/compound_storage.h"
#include "base/interface_base.h"

class IqDeviceMode : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{2D9C58D6-9441-4AAE-A138-F33C6F8BB434}");
  // The address stays valid until the object next changes form or loads a record.
  virtual HRESULT GetDevModeA(uint8_t*& DevMode) = 0;
  virtual HRESULT GetDevModeW(uint8_t*& DevMode) = 0;
  // The handle stays the caller's; null gives an empty 156-byte record.
  virtual HRESULT LoadFromHandle(HGLOBAL hDevMode) = 0;
  // An ANSI record: dmSize + dmDriverExtra bytes of it are read.
  virtual HRESULT LoadFromDevMode(const uint8_t* DevMode) = 0;
  virtual HRESULT Assign(IqDeviceMode* Source) = 0;
  // A new block holding the ANSI record; the caller owns it.
  virtual HRESULT CreateHandle(HGLOBAL& Handle) = 0;
  virtual HRESULT GetDevMode(uint8_t*& DevMode) = 0;
};

class TqDeviceMode : public TInterfacedObjectEx, public IqDeviceMode {
 public:
  TqDeviceMode();
  VN_IUNKNOWN_IMPL(TInterfacedObjectEx)

  HRESULT GetDevModeA(uint8_t*& DevMode) override;
  HRESULT GetDevModeW(uint8_t*& DevMode) override;
  HRESULT LoadFromHandle(HGLOBAL hDevMode) override;
  HRESULT LoadFromDevMode(const uint8_t* DevMode) override;
  HRESULT Assign(IqDeviceMode* Source) override;
  HRESULT CreateHandle(HGLOBAL& Handle) override;
  HRESULT GetDevMode(uint8_t*& DevMode) override;

  bool IsAnsi() const { return FIsAnsi; }
  // The record's bytes in the current form.
  const std::vector<uint8_t>& Bytes() const { return FBytes; }

 protected:
  bool GetInterface(const GUID& iid, void** obj) override;

 private:
  void ToAnsi();
  void ToWide();
  std::vector<uint8_t> FBytes;
  bool FIsAnsi = true;
};

void CreateDeviceMode(IPtr<IqDeviceMode>& Mode);

// The ANSI record of a device mode as bytes (dmSize + dmDriverExtra of them).
std::vector<uint8_t> DevModeBytes(IqDeviceMode* Mode);
// Loads an ANSI record given as bytes.
void LoadDevModeBytes(IqDeviceMode* Mode, const std::vector<uint8_t>& Bytes);
