/*
 * Starts the program and runs its message loop. RunProgram initialises the application, registers
 * the lower modules and then the upper ones, installs the skin, and hands the arguments to the
 * data module, whose start decides whether a main form is shown. The skin's pictures come from PNG
 * resources, and one that is missing is passed over without stopping the start.
 */
#include "editor/program.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "base/controls/input_helpers.h"
#include "layout/layout_init.h"
#include "layout/site/rect_ghosts.h"
#include "editor/data_module.h"
#include "editor/main_form.h"
#include "graphics/resource_images.h"
#include "graphics/skin_resources.h"
#include "label/label_init.h"
#include "paper/paper_source.h"
#include "platform/gdi/dib_qt.h"
#include "platform/gdi/text_api.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/screen.h"
#include "printing/printing_init.h"

namespace {

// A picture of the program's own resources, empty when there is none.
QImage ProgramPicture(const AnsiString& Name) {
  // A missing resource raises in TResStream and unreadable data gives a null image, so callers
  // need to test only isNull.
  try {
    TResStream stream("", Name, TResId(AnsiString("PNG")));
    TMemoryStream data;
    data.CopyFrom(stream, stream.Size());
    return QImage::fromData(static_cast<const uchar*>(data.Memory()), static_cast<int>(data.Size()), "PNG");
  } catch (const Exception&) {
    return QImage();
  }
}

// Null for a kind without a picture here; the glyph provider then answers false.
const char* GlyphName(TBitBtnKind Kind) {
  using namespace vn::graphics::skin::names;
  switch (Kind) {
    case bkOK: return GlyphOK;
    case bkCancel: return GlyphCancel;
    case bkHelp: return GlyphHelp;
    case bkYes: return GlyphYes;
    case bkNo: return GlyphNo;
    case bkClose: return GlyphClose;
    case bkRetry: return GlyphRetry;
    case bkAbort: return GlyphAbort;
    case bkAll: return GlyphAll;
    default: return nullptr;
  }
}

}  // namespace

void InitializeProgramModules() {
  static bool done = false;
  if (done) return;
  // Set before the registrations run, so a second or nested call returns at once.
  done = true;
  vn::InstallCanvasText();
  vn::paper::RegisterPaperClasses();
  InitializeLayoutModule();
  InitializeLabelModule();
  InitializePrintingModule();
}

void InstallSkin() {
  vn::graphics::skin::LoadProgramResources();
  // The rotation grips ask for this slot by number.
  if (HCURSOR rotate = LoadSkinCursor(vn::graphics::skin::names::CursorRotate))
    Screen->SetCursors(crRotate, rotate);
  // Answering false leaves Glyph and NumGlyphs untouched. The provider reads the resource again at
  // each request and caches nothing.
  vn::vcl::SetBitBtnGlyphProvider([](TBitBtnKind Kind, TBitmap& Glyph, int& NumGlyphs) {
    const char* name = GlyphName(Kind);
    const QImage png = name ? ProgramPicture(name) : QImage();
    if (png.isNull()) return false;
    // Glyphs keep a key colour in place of alpha: the button face, so that
    // the soft edges blend as they would on the button.
    QImage flat(png.size(), QImage::Format_RGB32);
    flat.fill(QColor(0xF0, 0xF0, 0xF0));
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // flat is converted below.
    QPainter(&flat).drawImage(0, 0, png);
    Glyph.SetHandle(std::make_shared<vn::Dib>(vn::DibFromImage(flat)));
    NumGlyphs = 1;
    return true;
  });
  QIcon icon;
  // Two sizes go into one icon so that the desktop can pick the nearer one. Either may be missing;
  // with neither, the window icon is left as it was.
  for (const AnsiString& name : {AnsiString(vn::graphics::skin::names::MainIcon),
                                 vn::graphics::skin::DoubleSizeName(vn::graphics::skin::names::MainIcon)})
    if (QImage img = ProgramPicture(name); !img.isNull()) icon.addPixmap(QPixmap::fromImage(img));
  if (!icon.isNull()) QApplication::setWindowIcon(icon);
  // The desktop finds the program's entry (its name and icon) by this.
  QGuiApplication::setDesktopFileName("valdernest");
}

// The order matters: the upper modules may build on the lower registrations, and InstallSkin makes
// QPixmaps, which need the Qt application to exist. The exit code is 0 however the start went.
int RunProgram(int argc, char** argv, void (*InitializeUpperModules)()) {
  Application->Initialize(argc, argv);
  InitializeProgramModules();
  if (InitializeUpperModules) InitializeUpperModules();
  InstallSkin();
  // Has no owner, so it is deleted by hand once the message loop has ended.
  auto* data = new TdataMain(nullptr);
  // Starts at 1 to leave out the program's own path. The arguments are converted to Shift-JIS, the
  // encoding of the program's strings, and stored before DataModule1Create so that the start can
  // use them.
  for (int i = 1; i < argc; ++i) data->CommandLine.push_back(vn::Utf8ToSjis(argv[i]));
  if (data->DataModule1Create() && Application->MainForm()) Application->MainForm()->Show();
  Application->Run();
  delete data;
  return 0;
}
