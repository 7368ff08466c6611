#pragma once
// The print-only package: a self-extracting program holding the viewer, the
// paper databases and a reduced copy of the open document whose front and
// back labels are pictures rendered beforehand, so that a recipient prints
// the labels without the design program and without the sender's profiles.
#include "platform/rtl/ansi_string.h"

class TBitmap;
class TfrmMain;

// "印刷専用形式に出力": the save dialog, then SavePrintOnlyPackage.
void RunSavePrintOnlyPackage(TfrmMain& Main);
// Builds the package into FileName; the open document keeps its sheet,
// label and modified flag in every case.
void SavePrintOnlyPackage(TfrmMain& Main, const AnsiString& FileName);
// The stub and the viewer beside the program; the first missing one is
// named in a message and gives false.
bool CheckPackageFiles();
// The current label as RenderCurrentLabel renders it, without the objects
// that are not printed.
void RenderPrintableLabel(TfrmMain& Main, TBitmap& Bitmap, int Scale);
