/*
 * Registers the older class name with an empty property list of its own.
 */
#include "base/controls/spin_edit_control.h"

VN_PUBLISHED(TSpinEditControl) {}
