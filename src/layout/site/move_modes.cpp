/*
 * Both accessors hand out one shared, writable instance, created on first call.
 */
#include "layout/site/move_modes.h"

TMoveModeOptions& MoveModeOptions() {
  static TMoveModeOptions options;
  return options;
}

TSnapHandler& SnapHandler() {
  static TSnapHandler handler;
  return handler;
}
