#pragma once
// Picture classes by the class name that stored pictures carry, with the
// stored form each class reads and writes, and the stored form of a whole
// picture: the class name as a short string, then the graphic's data.
#include <functional>
#include <memory>
#include <vector>

#include "platform/gdi/graphic.h"
#include "platform/gdi/graphics_errors.h"

struct TPictureClassEntry {
  AnsiString ClassName;
  const TClassInfo* Class = nullptr;
  // Reads the data the writer wrote, leaving the stream behind them.
  std::function<void(TGraphic&, TStream&)> ReadData;
  std::function<void(const TGraphic&, TStream&)> WriteData;
};

// Registers (or replaces) the class under its own class name.
void RegisterPictureClass(const TClassInfo& Class, std::function<void(TGraphic&, TStream&)> ReadData,
                          std::function<void(const TGraphic&, TStream&)> WriteData);
void UnRegisterPictureClass(const TClassInfo& Class);
// Case-insensitive; null when none.
const TPictureClassEntry* FindPictureClass(const AnsiString& ClassName);
// The entry that writes a graphic of this class: its own, else the nearest
// registered ancestor's.
const TPictureClassEntry* FindPictureWriter(const TClassInfo& Class);

// The sized stored form: a 32-bit byte count, then the data. The count is
// checked against what remains (EReadError); the reader sees exactly the data
// (running short inside them raises EInvalidGraphic)
// and the stream ends up behind them, also when the reader fails.
void ReadSizedData(TStream& Stream, const std::function<void(TStream&)>& Reader);
void WriteSizedData(TStream& Stream, const std::function<void(TStream&)>& Writer);

// The picture's stored form. Writing an empty picture writes one zero byte.
void WritePictureData(const TPicture& Picture, TStream& Stream);
// Raises EInvalidGraphic for an unknown class or bad data and EReadError
// when the data are cut short; the picture is then left empty.
void ReadPictureData(TPicture& Picture, TStream& Stream);

namespace vn::graphics {
// Registers every picture class and file format of the system: bitmaps,
// JPEG, PNG, metafiles, icons and Photo CD pictures.
void InitializePictureFormats();
}  // namespace vn::graphics
