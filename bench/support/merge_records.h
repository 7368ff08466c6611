#pragma once
// The records of the merge benchmark, in a unit of their own: the profile
// database's headers and the text objects' headers cannot meet in one.
#include <memory>
#include <string>

class TProfileDB2;
class TMergeProfileList;

// A database of count records in dir: a name, a company, a telephone and an
// e-mail address each.
std::shared_ptr<TProfileDB2> MakeMergeRecords(const std::string& dir, int count);
std::unique_ptr<TMergeProfileList> MakeMergeList(TProfileDB2& DB);
