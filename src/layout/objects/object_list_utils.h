#pragma once
// Operations on draw objects and object lists shared by the document, the
// editing windows and the object creator: placing, keeping inside, mapping
// between rectangles, and rendering the objects of one label face.
#include "layout/site/draw_objects.h"
#include "layout/faces/face_info.h"

class TGraphic;
class TLOLine;

void ReverseObjectList(TDOList& List);
// The offset that brings ObjRect's centre at least 10 units inside Bounds.
void CalcKeepInsideOffset(const TRect& ObjRect, const TRect& Bounds, TPoint& Offset);
// Objects without IDOEncloseBounds stay where they are.
void KeepObjectsInside(const TDOList& List, const TRect& Bounds);
// Moves and sizes every object with IDOEncloseBounds as OldRect becomes NewRect.
void MapObjectsToRect(const TDOList& List, const TRect& OldRect, const TRect& NewRect);
// A design moves from a label of OldRect to one of NewRect (object
// coordinates relative to their label): every object but a background keeps
// its centre's relative place and scales its size, pictures and texts
// keeping their proportions, and font sizes scale by the smaller ratio.
void FitObjectsToRect(const TDOList& List, const TRect& OldRect, const TRect& NewRect);
// A text's font size times Ratio; the text keeps the point its alignment
// anchors (and its centre across the writing direction). Other objects stay.
void ScaleObjectFont(TDrawObject* Obj, double Ratio);
// The line's end points span W x H with the line's width counted in; each
// keeps its direction, a level or upright line stays so.
void ResizeLineObject(TLOLine* Line, int W, int H);
// Parented to a temporary site and back, which makes the object measure
// itself again; its parent is back also after a failure.
void ReparentThroughTempSite(TDrawObject* Obj);
// Sizes a new object to fit the site and centres it on the visible part.
void FitObjectToView(TDrawObject* Obj, TDrawSite* Site);
// Pixels counted at 180 dpi, in document units; each side at least 30.
void GetGraphicNaturalSize(TGraphic* Graphic, TSize& Size);

// Renders the objects of one face into Bitmap (24 bits, the face's bleed
// rectangle at Scale percent), blank outside the face and in its hole. The
// objects are taken over and freed; the list is emptied.
void RenderFaceBitmap(const TFaceInfo& Face, TDOList& Objects, TBitmap& Bitmap, int Scale);
// The face fitted into Width x Height pixels; Percent -1 renders at scale 100.
void RenderFaceThumbnail(const TFaceInfo& Face, TDOList& Objects, TBitmap& Image, int Width, int Height,
                         int Percent);
// The scale at which the face's bleed rectangle fills Width x Height on the
// screen, times Percent / 100; at most 100, at least 1.
int GetFaceFitScale(const TFaceInfo& Face, int Width, int Height, int Percent);
