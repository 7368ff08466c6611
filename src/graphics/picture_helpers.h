#pragma once
// Operations every picture-showing part shares: the JPEG decoding scale for
// a display size, drawing with both canvases locked, rendering a picture into
// a bitmap over a background, and JPEG thumbnails.
#include "graphics/formats/jpeg_image.h"
#include "platform/gdi/graphic.h"

// The strongest reduction that still decodes at least as many pixels as a
// picture of PictureW x PictureH shows in a W x H box.
TJPEGScale JPEGScaleFor(int PictureW, int PictureH, int W, int H);
// For a JPEG graphic: that scale, with speed and no smoothing / with quality
// and smoothing. Other graphics are left alone.
void SetJPEGDraftScale(TGraphic* Graphic, int W, int H);
void SetJPEGQualityScale(TGraphic* Graphic, int W, int H);

// The canvas of a bitmap, or of a JPEG's decoded bitmap (decoded first).
void LockGraphicCanvas(TGraphic* Graphic);
void UnlockGraphicCanvas(TGraphic* Graphic);
// Locks the target, then the graphic; unlocks in reverse, also on failure.
void LockedStretchDraw(TCanvas& Canvas, const TRect& Rect, TGraphic* Graphic);
void LockedDraw(TCanvas& Canvas, int X, int Y, TGraphic* Graphic);

// Draws Picture into the whole of Dest: a non-bitmap stretched; a bitmap
// with TransparentColor clNone reduced by area averaging; any other bitmap
// made transparent on TransparentColor (opaque for -1) and composed over
// BackColor first.
void DrawPictureToBitmap(TPicture* Picture, TBitmap* Dest, TColor TransparentColor, TColor BackColor,
                         bool FastJPEG);
void RenderPictureToJPEG(TPicture* Picture, TJPEGImage* JPEG, int Width, int Height, TColor TransparentColor,
                         TColor BackColor, bool FastJPEG);
