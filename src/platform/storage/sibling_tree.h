#pragma once
// The red-black tree in which the format keeps the children of a storage,
// ordered by CompareElementNames. It lives in the nodes themselves, so that
// an insertion or removal changes only the few entries it touches and a
// commit rewrites only their directory sectors.
#include <functional>

namespace vn::storage {

struct Node;

namespace sibling_tree {

// Called for every node whose left, right or colour changed, and for the
// storage whose tree root changed.
using Touched = std::function<void(Node*)>;

void Insert(Node& storage, Node* n, const Touched& touched);
void Erase(Node& storage, Node* n, const Touched& touched);
// True when the tree holds exactly the storage's children, in their order,
// and keeps the red-black rules (root black, no red child of a red node, the
// same number of black nodes on every path).
bool IsValid(const Node& storage);
// A balanced tree over the children with the incomplete bottom level red.
void Rebuild(Node& storage, const Touched& touched);

}  // namespace sibling_tree
}  // namespace vn::storage
