#pragma once
// Windows metafiles (placeable or plain) converted to the enhanced records
// the metafile player plays. Every count and size is checked against the
// data; damaged data raise EInvalidGraphic.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vn::emf {

// The enhanced metafile of a WMF; Width and Height receive its size in
// pixels of 96 dpi (the placeable header's box, else the window the
// records set).
std::vector<uint8_t> ConvertWmf(const uint8_t* data, size_t size, int& Width, int& Height);

}  // namespace vn::emf
