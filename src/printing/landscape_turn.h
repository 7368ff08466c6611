#pragma once
// Objects designed on the portrait face turned onto the same face of a
// landscape paper: each object's centre goes from the portrait face to the
// landscape one, turned a quarter anticlockwise, and turnable objects lose
// 90 degrees of angle.
class TDOList;
class TPaperInfo;

// Paper must be landscape. With RelativeToFace the objects are in the
// face's own coordinates (its bleed corner at the origin), else in the
// paper's.
void RotateObjectsForLandscape(TDOList& List, TPaperInfo& Paper, int Index, bool RelativeToFace);
