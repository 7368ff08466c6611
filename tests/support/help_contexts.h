#pragma once
namespace vn::test {
// Checks, when the test program ends, that every help context of the windows
// its tests showed has its page in data/help.
void AddHelpContextCheck();
}  // namespace vn::test
