/*
 * Lets the user run a plug-in that makes a picture and shows the result on a borderless page. The
 * plug-in writes a BMP file through a stream interface into memory, up to a limit taken from the
 * pixel budget; the bytes are then decoded and handed to the image panel. The plug-in list and
 * host come from the data module unless another list has been set. The choosers know the page only
 * through the callbacks registered at the end.
 */
#include "dialogs/pictures/plugin_import.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "base/controls/form_setup.h"
#include "base/controls/panels.h"
#include "base/interface_base.h"
#include "base/plugin_host.h"
#include "dialogs/frame/dialog_build.h"
#include "dialogs/pictures/source_dialogs.h"
#include "editor/data_module.h"
#include "graphics/formats/bmp_format.h"
#include "platform/gdi/graphics_errors.h"
#include "platform/gdi/picture_budget.h"
#include "platform/storage/storage_errors.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"

using namespace vn::dialogs;

namespace {

// While this is set, both accessors below use the pair here; otherwise both ask the data module,
// so list and host come from the same source.
const TPluginList* g_list = nullptr;
IUnknown* g_host = nullptr;
// The plug-in chosen last, for the run.
int g_lastPlugin = 0;

const TPluginList* Plugins() {
  if (g_list) return g_list;
  return dataMain ? dataMain->ImportPlugins() : nullptr;
}
IUnknown* Host() {
  // Tests the list, not the host: a list set with a null host yields null rather than the data
  // module's host.
  if (g_list) return g_host;
  return dataMain ? dataMain->PluginHost() : nullptr;
}

// The memory stream the plug-in writes into; the host owns the memory and
// ends the writing at Limit bytes.
class TPluginStreamAdapter : public TInterfacedObject, public IPluginStream {
 public:
  VN_IUNKNOWN_IMPL(TInterfacedObject)
  TPluginStreamAdapter(TMemoryStream& Stream, int64_t Limit) : FStream(Stream), FLimit(Limit) {}

  HRESULT Read(void* Data, uint32_t Count, uint32_t* Done) override {
    if (Done) *Done = 0;
    if (!Data && Count) return E_POINTER;
    // Seek may leave the position beyond the end, which would make the remainder negative; such a
    // read returns 0 bytes and S_OK.
    const int64_t left = std::max<int64_t>(0, FStream.Size() - FStream.Position());
    const int32_t n = FStream.Read(Data, int32_t(std::min<int64_t>(Count, left)));
    if (Done) *Done = uint32_t(n);
    return S_OK;
  }
  HRESULT Write(const void* Data, uint32_t Count, uint32_t* Done) override {
    if (Done) *Done = 0;
    if (!Data && Count) return E_POINTER;
    // Added in 64 bits so a large Count cannot wrap. A write that would cross the limit is refused
    // whole, with Done left at 0.
    if (FStream.Position() + int64_t(Count) > FLimit) return STG_E_MEDIUMFULL;
    try {
      const int32_t n = FStream.Write(Data, int32_t(Count));
      if (Done) *Done = uint32_t(n);
      // Exceptions stop here and become a result code, because they must not travel through the
      // plug-in's code that called in.
      return S_OK;
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  }
  HRESULT Seek(int64_t Offset, uint32_t Origin, uint64_t* Position) override {
    if (Origin > 2) return E_INVALIDARG;
    // Origin 0 counts from the start, 1 from the current position and 2 from the end: with 100
    // bytes stored, offset -10 from the end goes to 90.
    const int64_t base = Origin == 0 ? 0 : Origin == 1 ? FStream.Position() : FStream.Size();
    const int64_t to = base + Offset;
    // A position past the stored bytes is accepted as long as it stays within the limit.
    if (to < 0 || to > FLimit) return E_INVALIDARG;
    FStream.SetPosition(to);
    if (Position) *Position = uint64_t(to);
    return S_OK;
  }

 protected:
  bool GetInterface(const GUID& iid, void** obj) override {
    return Offer<IPluginStream>(this, iid, obj) || TInterfacedObject::GetInterface(iid, obj);
  }

 private:
  TMemoryStream& FStream;
  int64_t FLimit;
};

// The largest BMP file the budget allows: 32 bits a pixel, the largest
// header and colour table.
int64_t PluginStreamLimit() {
  // A budget of 1,000,000 pixels gives 4,001,162 bytes. The upper bound keeps sizes within a
  // signed 32-bit number, which the casts in Read and Write rely on.
  return std::min<int64_t>(int64_t(0x7FFFFFFF), vn::PictureBudget() * 4 + 14 + 124 + 1024);
}

}  // namespace

void SetImportPluginSource(const TPluginList* List, IUnknown* Host) {
  g_list = List;
  // Without a list the host is dropped too, so no pointer to it lingers while the data module's
  // pair is in use.
  g_host = List ? Host : nullptr;
}

std::unique_ptr<TGraphic> ReadPluginPicture(TStream& Stream) {
  auto bitmap = std::make_unique<TBitmap>();
  try {
    bitmap->SetHandle(std::make_shared<vn::Dib>(vn::graphics::ReadBmp(Stream, true)));
  } catch (const EReadError&) {
    // Cut short: as damaged as any other bad bitmap.
    throw EInvalidGraphic(vn::graphics::InvalidBitmapMessage());
  }
  return bitmap;
}

VN_PUBLISHED(TfrmPluginImprt) {}

TfrmPluginImprt::TfrmPluginImprt(TComponent* Owner) : TForm(Owner) {
  SetName("frmPluginImprt");
  SetBorderStyle(bsNone);
  SetClientSize(480, 360);
  SetShowHint(true);

  auto* top = Place<TPanel>(this, this, "pnlTop", 0, 0, 480, 40);
  top->SetAlign(alTop);
  top->SetBevelOuter(bvNone);
  auto* label = PlaceLabel(top, "lblPlugins", 8, 12, "組み込まれているプラグイン(&P)"_sj);
  cmbPlugins = Place<TComboBox>(top, this, "cmbPlugins", 200, 8, 170, 24);
  cmbPlugins->SetStyle(csDropDownList);
  cmbPlugins->SetHint("呼び出したいプラグインを選んで下さい"_sj);
  label->SetFocusControl(cmbPlugins);
  btnExecPlugin = Place<TButton>(top, this, "btnExecPlugin", 378, 6, 94, 28, "呼び出し"_sj);
  btnExecPlugin->SetAnchors({akTop, akRight});
  cmbPlugins->SetAnchors({akLeft, akTop, akRight});

  pnlImage = Place<TImagePanel>(this, this, "pnlImage", 8, 48, 464, 304);
  pnlImage->SetAnchors({akLeft, akTop, akRight, akBottom});
  // Lies on the same rectangle as pnlImage; the plug-in count decides below which of the two
  // shows.
  pnlWarning = Place<TPanel>(this, this, "pnlWarning", 8, 48, 464, 304);
  pnlWarning->SetAnchors({akLeft, akTop, akRight, akBottom});
  pnlWarning->SetBevelOuter(bvNone);
  pnlWarning->SetCaption(AnsiString());
  auto* warning = Place<TLabel>(pnlWarning, this, "lblWarning", 0, 0, 464, 304);
  warning->SetAlign(alClient);
  warning->SetAlignment(taCenter);
  warning->SetLayout(tlCenter);
  warning->SetWordWrap(true);
  warning->SetCaption(
      "画像生成プラグインが見つかりません\r\n\r\n「PLUGINS」フォルダに必要なDLLファイル\r\nがあるか確認してください。"_sj);

  actExecPlugin = new TAction(this);
  actExecPlugin->SetName("actExecPlugin");
  actExecPlugin->SetCaption("呼び出し"_sj);
  actExecPlugin->SetOnUpdate(
      [this](TObject*) { actExecPlugin->SetEnabled(cmbPlugins->Items()->Count() > 0 && g_lastPlugin >= 0); });
  actExecPlugin->SetOnExecute([this](TObject*) { actExecPluginExecute(); });
  btnExecPlugin->SetAction(actExecPlugin);
  // Stored at once, so a page opened later starts on this choice even if the plug-in was never
  // run.
  cmbPlugins->SetOnChange([this](TObject*) { g_lastPlugin = cmbPlugins->ItemIndex(); });

  const TPluginList* list = Plugins();
  const int count = list ? list->Count() : 0;
  for (int i = 0; i < count; ++i) cmbPlugins->Items()->Add(vn::WideToSjis(list->GetName(i)));
  pnlWarning->SetVisible(count == 0);
  pnlImage->SetVisible(count > 0);
  cmbPlugins->SetEnabled(count > 0);
  // The remembered index may not fit the present list: 3 with only two plug-ins falls back to 0.
  if (count > 0) cmbPlugins->SetItemIndex(g_lastPlugin >= 0 && g_lastPlugin < count ? g_lastPlugin : 0);
  actExecPlugin->SetEnabled(count > 0 && g_lastPlugin >= 0);
  InitializeForm(this);
}

TfrmPluginImprt::~TfrmPluginImprt() = default;

bool TfrmPluginImprt::HasImage() const {
  const TGraphic* g = pnlImage->Picture().Graphic();
  return g && !g->Empty();
}

TPicture* TfrmPluginImprt::GetPicture() const { return &pnlImage->Picture(); }

void TfrmPluginImprt::actExecPluginExecute() {
  const TPluginList* list = Plugins();
  // The box decides when it has a selection; the remembered index serves only when it has none.
  const int index = cmbPlugins->ItemIndex() >= 0 ? cmbPlugins->ItemIndex() : g_lastPlugin;
  if (!list || index < 0 || index >= list->Count()) return;
  // Stored before the run, so the choice survives a plug-in that fails.
  g_lastPlugin = index;
  IPtr<IPluginObject> object;
  list->CreatePlugin(index, Host(), object);
  if (!object) return;
  IPtr<IImageImportPlugin> plugin = object.As<IImageImportPlugin>();
  if (!plugin) throw EInvalidCast("Interface not supported");
  // Starts at 0, so a plug-in that succeeds without setting it counts as having made no picture,
  // and the shown one stays.
  int32_t hasImage = 0;
  OleCheck(plugin->Execute(hasImage));
  if (!hasImage) return;
  // Declared before the stream pointer and so destroyed after it; the adapter holds just a
  // reference to this memory.
  TMemoryStream memory;
  IPtr<IPluginStream> stream(new TPluginStreamAdapter(memory, PluginStreamLimit()));
  OleCheck(plugin->SaveImage(stream.get()));
  // Writing leaves the position behind the data, and the decoder reads from the current position.
  memory.SetPosition(0);
  std::unique_ptr<TGraphic> picture = ReadPluginPicture(memory);
  // The panel changes only here, after run, transfer and decoding have all succeeded; an exception
  // earlier leaves the old picture in place.
  pnlImage->Picture().SetGraphicOwned(std::move(picture));
}

void InstallPluginPage() {
  SetPluginPageHooks({[](TComponent* Owner) -> TForm* { return new TfrmPluginImprt(Owner); },
                      [](TForm* Page) {
                        // The hooks receive a plain form, so the type is checked; a form of
                        // another class counts as having no picture.
                        auto* page = dynamic_cast<TfrmPluginImprt*>(Page);
                        return page && page->HasImage();
                      },
                      [](TForm* Page) -> const TPicture* {
                        auto* page = dynamic_cast<TfrmPluginImprt*>(Page);
                        return page ? page->GetPicture() : nullptr;
                      }});
}
