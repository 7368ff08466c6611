#pragma once
// What the drivers of the document readers share: the modules started as
// the program starts them, one layout object of every class (valid input
// for the component readers), and the site those objects are drawn on.
#include "layout/site/draw_objects.h"

namespace vn::fuzz {

// Picture formats, text output, the document and label modules.
void InitializeModules();
// One object of every streamable layout class, a group among them; the
// caller frees them.
void MakeEveryLayoutObject(TDOList& List);
// Draws the objects (taken over and freed) on a 91 x 55 mm site at 10 %,
// as a preview does.
void DrawObjects(TDOList& Objects);

}  // namespace vn::fuzz
