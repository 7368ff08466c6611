#pragma once
// Label positions across the two sides of a sheet, and the paper image that
// belongs to a position: for double-sided printing and the side switches of
// the windows.
class TLabelData;
class TPaperInfo;

// The position on the other side of the sheet, behind position Index of a
// matrix paper: its columns or its rows mirrored, by the paper's orientation
// and whether the document's two sheets lie alike. Index itself for any
// other paper and for a position the paper does not have.
int OtherSideLabelIndex(int Index, const TPaperInfo* PaperInfo, TLabelData& LabelData);
// Every position has the paper image of its own number.
int PaperImageIndex(int LabelNo, const TLabelData& LabelData);
