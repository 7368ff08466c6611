#pragma once
// Thumbnails of picture files for the picture browsers: a cache shipped in
// the picture's folder ("Preview.ic") first, then the program's image
// cache, else the file itself, rendered small and kept in the image cache.
// Runs on the browsers' loader threads.
#include "platform/rtl/ansi_string.h"

class TdataMain;
class TPicture;

// Fills Picture with a thumbnail of FileName; an unreadable picture file raises.
void LoadThumbnail(TdataMain& Data, const AnsiString& FileName, TPicture& Picture);
// Source drawn over white into at most Width x Height (proportions kept), as a JPEG.
void RenderThumbnail(TPicture& Source, TPicture& Target, int Width = 200, int Height = 200);
