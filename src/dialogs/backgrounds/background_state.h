#pragma once
// What the background dialogs remember for the run (never stored).
struct TBackgroundRunState {
  // The next edit of an existing background opens the adjustment dialog first.
  bool StartInAdjustment = false;
  // The tab of the background dialog shown last (0..6).
  int BackgroundTab = 0;
  // "枠線" was on when the background dialog closed: the frame band is edited.
  bool FrameChosen = false;
  // The tab of the adjustment dialog confirmed last.
  int AdjustmentTab = 0;
  // The collection's genre and sub-genre shown last, and the overlay frames' genre.
  int Genre = 0, SubGenre = 0, FrameGenre = 0;
};
TBackgroundRunState& BackgroundRunState();
