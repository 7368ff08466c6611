#pragma once
// The main window's paper choice: the paper selection dialog over the open
// document, and giving both sides of the document the chosen paper.
class TExPaperInfo;
class TExVardelInfo;
class TImagePaperInfo;
class TPaperInfo;
class TfrmMain;

// actSelectPaper.
void RunSelectPaperCommand(TfrmMain& Main);
// Both sides get the paper (the other side its side paper from the
// database, else the same paper), then the view is built again.
void ApplyPaper(TfrmMain& Main, const TPaperInfo* Paper, const TExPaperInfo* ExPaperInfo,
                const TImagePaperInfo* ImagePaperInfo, const TExVardelInfo* ExVardelInfo, bool SeparatelyDesign);
