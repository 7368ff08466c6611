#include "platform/storage/sibling_tree.h"

#include <vector>

#include "platform/storage/compound_file.h"

namespace vn::storage::sibling_tree {
namespace {

bool IsRed(const Node* n) { return n && n->red; }

// Every link and colour change goes through Tree, which reports it.
struct Tree {
  Node& storage;
  const Touched& touched;

  void SetLeft(Node* n, Node* v) {
    if (n->left != v) {
      n->left = v;
      touched(n);
    }
    if (v) v->up = n;
  }
  void SetRight(Node* n, Node* v) {
    if (n->right != v) {
      n->right = v;
      touched(n);
    }
    if (v) v->up = n;
  }
  void SetRed(Node* n, bool red) {
    if (n->red != red) {
      n->red = red;
      touched(n);
    }
  }
  void SetRoot(Node* Value) {
    if (storage.treeRoot != Value) {
      storage.treeRoot = Value;
      touched(&storage);
    }
    if (Value) Value->up = nullptr;
  }
  // Puts v where u hangs.
  void Replace(Node* u, Node* v) {
    Node* p = u->up;
    if (!p)
      SetRoot(v);
    else if (p->left == u)
      SetLeft(p, v);
    else
      SetRight(p, v);
    if (!p && v) v->up = nullptr;
  }
  static Node* Child(const Node* n, bool right) { return right ? n->right : n->left; }
  void SetChild(Node* n, bool right, Node* v) { right ? SetRight(n, v) : SetLeft(n, v); }
  // Turns x down to the given side; its child on the other side takes its
  // place.
  void Rotate(Node* x, bool right) {
    Node* y = Child(x, !right);
    SetChild(x, !right, Child(y, right));
    Replace(x, y);
    SetChild(y, right, x);
  }

  void FixInsert(Node* z) {
    while (IsRed(z->up)) {
      Node* p = z->up;
      Node* g = p->up;
      if (!g) break;
      const bool side = p == g->right;
      Node* u = Child(g, !side);
      if (IsRed(u)) {
        SetRed(p, false);
        SetRed(u, false);
        SetRed(g, true);
        z = g;
        continue;
      }
      if (z == Child(p, !side)) {
        Rotate(p, side);
        z = p;
        p = z->up;
      }
      SetRed(p, false);
      SetRed(g, true);
      Rotate(g, !side);
    }
    SetRed(storage.treeRoot, false);
  }

  // x (possibly null) below parent carries one black too few.
  void FixErase(Node* x, Node* parent) {
    while (x != storage.treeRoot && !IsRed(x) && parent) {
      const bool side = x != parent->left;
      Node* w = Child(parent, !side);
      if (!w) break;  // cannot happen in a valid tree
      if (w->red) {
        SetRed(w, false);
        SetRed(parent, true);
        Rotate(parent, side);
        w = Child(parent, !side);
        if (!w) break;
      }
      if (!IsRed(w->left) && !IsRed(w->right)) {
        SetRed(w, true);
        x = parent;
        parent = x->up;
        continue;
      }
      if (!IsRed(Child(w, !side))) {
        SetRed(Child(w, side), false);
        SetRed(w, true);
        Rotate(w, !side);
        w = Child(parent, !side);
      }
      SetRed(w, parent->red);
      SetRed(parent, false);
      if (Child(w, !side)) SetRed(Child(w, !side), false);
      Rotate(parent, side);
      x = storage.treeRoot;
      break;
    }
    if (x) SetRed(x, false);
  }
};

// Nodes of the tree in order, without recursion (a damaged file may hold a
// degenerate tree as deep as it is long).
std::vector<const Node*> InOrder(const Node* root) {
  std::vector<const Node*> out, stack;
  for (const Node* n = root; n || !stack.empty();) {
    while (n) {
      stack.push_back(n);
      n = n->left;
    }
    n = stack.back();
    stack.pop_back();
    out.push_back(n);
    n = n->right;
  }
  return out;
}

}  // namespace

void Insert(Node& storage, Node* n, const Touched& touched) {
  Tree t{storage, touched};
  n->left = n->right = n->up = nullptr;
  n->red = true;
  touched(n);
  Node* parent = nullptr;
  bool toLeft = false;
  for (Node* x = storage.treeRoot; x;) {
    parent = x;
    toLeft = CompareElementNames(n->name, x->name) < 0;
    x = toLeft ? x->left : x->right;
  }
  if (!parent)
    t.SetRoot(n);
  else if (toLeft)
    t.SetLeft(parent, n);
  else
    t.SetRight(parent, n);
  t.FixInsert(n);
}

void Erase(Node& storage, Node* z, const Touched& touched) {
  Tree t{storage, touched};
  Node* x = nullptr;
  Node* xParent = nullptr;
  bool removedBlack = !z->red;
  if (!z->left || !z->right) {
    x = z->left ? z->left : z->right;
    xParent = z->up;
    t.Replace(z, x);
  } else {
    Node* y = z->right;
    while (y->left) y = y->left;
    removedBlack = !y->red;
    x = y->right;
    if (y->up == z) {
      xParent = y;
    } else {
      xParent = y->up;
      t.Replace(y, y->right);
      t.SetRight(y, z->right);
    }
    t.Replace(z, y);
    t.SetLeft(y, z->left);
    t.SetRed(y, z->red);
  }
  z->left = z->right = z->up = nullptr;
  z->red = false;
  touched(z);
  if (removedBlack) t.FixErase(x, xParent);
}

bool IsValid(const Node& storage) {
  const Node* root = storage.treeRoot;
  std::vector<const Node*> order = InOrder(root);
  if (order.size() != storage.children.size()) return false;
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] != storage.children[i].get()) return false;
  if (!root) return true;
  if (root->red || root->up) return false;
  // Black nodes from the root to every missing child, all equal.
  struct Step {
    const Node* n;
    int blacks;
  };
  std::vector<Step> stack{{root, 1}};
  int height = -1;
  while (!stack.empty()) {
    Step s = stack.back();
    stack.pop_back();
    for (const Node* c : {s.n->left, s.n->right}) {
      if (!c) {
        if (height < 0) height = s.blacks;
        if (s.blacks != height) return false;
        continue;
      }
      if (c->up != s.n || (s.n->red && c->red)) return false;
      stack.push_back({c, s.blacks + (c->red ? 0 : 1)});
    }
  }
  return true;
}

void Rebuild(Node& storage, const Touched& touched) {
  Tree t{storage, touched};
  const size_t k = storage.children.size();
  int full = 0;  // complete levels
  while ((size_t(2) << full) - 1 <= k) ++full;
  struct Range {
    size_t lo, hi;
    int depth;
    Node* parent;
    bool left;
  };
  std::vector<Range> todo{{0, k, 0, nullptr, false}};
  if (!k) t.SetRoot(nullptr);
  while (!todo.empty()) {
    Range r = todo.back();
    todo.pop_back();
    if (r.lo >= r.hi) {
      if (r.parent) r.left ? t.SetLeft(r.parent, nullptr) : t.SetRight(r.parent, nullptr);
      continue;
    }
    size_t mid = (r.lo + r.hi) / 2;
    Node* n = storage.children[mid].get();
    if (!r.parent)
      t.SetRoot(n);
    else if (r.left)
      t.SetLeft(r.parent, n);
    else
      t.SetRight(r.parent, n);
    t.SetRed(n, r.depth >= full);
    todo.push_back({r.lo, mid, r.depth + 1, n, true});
    todo.push_back({mid + 1, r.hi, r.depth + 1, n, false});
  }
}

}  // namespace vn::storage::sibling_tree
