// The packers' dictionary: binary search trees over a 4,096-byte ring with a
// look-ahead of F bytes (the ring keeps F - 1 more bytes mirrored past its
// end so that a look-ahead never wraps).
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace packfmt {

template <unsigned F>
class MatchTree {
 public:
  static constexpr unsigned kN = 4096;
  static constexpr unsigned kNil = kN;

  // closerWins: among matches of equal length take the nearest one behind r
  // (else the first one found in the tree).
  explicit MatchTree(bool closerWins)
      : text(kN + F - 1, 0), left_(kN + 1, kNil), right_(kN + 257, kNil), parent_(kN + 1, kNil),
        closerWins_(closerWins) {}

  std::vector<uint8_t> text;
  unsigned matchLength = 0;
  unsigned matchPosition = 0;

  // Puts the string at r into the tree and finds the longest match for it.
  void Insert(unsigned r) {
    int cmp = 1;
    const uint8_t* key = &text[r];
    unsigned p = kN + 1 + key[0];
    right_[r] = left_[r] = kNil;
    matchLength = 0;
    for (;;) {
      if (cmp >= 0) {
        if (right_[p] != kNil) {
          p = right_[p];
        } else {
          right_[p] = r;
          parent_[r] = p;
          return;
        }
      } else {
        if (left_[p] != kNil) {
          p = left_[p];
        } else {
          left_[p] = r;
          parent_[r] = p;
          return;
        }
      }
      unsigned i = 1;
      for (; i < F; ++i)
        if ((cmp = key[i] - text[p + i]) != 0) break;
      if (i > matchLength) {
        matchPosition = p;
        if ((matchLength = i) >= F) break;
      } else if (closerWins_ && i == matchLength) {
        if (((r - p) & (kN - 1)) < ((r - matchPosition) & (kN - 1))) matchPosition = p;
      }
    }
    // A full-length match: the new node takes the old node's place.
    parent_[r] = parent_[p];
    left_[r] = left_[p];
    right_[r] = right_[p];
    parent_[left_[p]] = r;
    parent_[right_[p]] = r;
    if (right_[parent_[p]] == p)
      right_[parent_[p]] = r;
    else
      left_[parent_[p]] = r;
    parent_[p] = kNil;
  }

  void Remove(unsigned p) {
    if (parent_[p] == kNil) return;
    unsigned q;
    if (right_[p] == kNil) {
      q = left_[p];
    } else if (left_[p] == kNil) {
      q = right_[p];
    } else {
      q = left_[p];
      if (right_[q] != kNil) {
        do {
          q = right_[q];
        } while (right_[q] != kNil);
        right_[parent_[q]] = left_[q];
        parent_[left_[q]] = parent_[q];
        left_[q] = left_[p];
        parent_[left_[p]] = q;
      }
      right_[q] = right_[p];
      parent_[right_[p]] = q;
    }
    parent_[q] = parent_[p];
    if (right_[parent_[p]] == p)
      right_[parent_[p]] = q;
    else
      left_[parent_[p]] = q;
    parent_[p] = kNil;
  }

  // Stores a new byte at ring slot s (and its mirror).
  void Put(unsigned s, uint8_t c) {
    text[s] = c;
    if (s < F - 1) text[s + kN] = c;
  }

 private:
  std::vector<unsigned> left_, right_, parent_;
  bool closerWins_;
};

// Runs the classic greedy LZ77 parse over data with ring start r0 (the bytes
// before it are spaces): emit(literal byte) or emit(length, position) where
// position is the ring slot of the match start (absolute) and length >= 3.
template <unsigned F, typename Literal, typename Match>
void GreedyParse(const uint8_t* data, size_t size, bool closerWins, Literal literal, Match match) {
  constexpr unsigned N = MatchTree<F>::kN;
  if (size == 0) return;
  MatchTree<F> tree(closerWins);
  unsigned s = 0, r = N - F;
  for (unsigned i = 0; i < r; ++i) tree.text[i] = ' ';
  size_t in = 0;
  unsigned len = 0;
  for (; len < F && in < size; ++len) tree.text[r + len] = data[in++];
  for (unsigned i = 1; i <= F; ++i) tree.Insert(r - i);
  tree.Insert(r);
  do {
    if (tree.matchLength > len) tree.matchLength = len;
    unsigned taken;
    if (tree.matchLength <= 2) {
      taken = 1;
      literal(tree.text[r]);
    } else {
      taken = tree.matchLength;
      match(taken, tree.matchPosition, r);
    }
    unsigned i = 0;
    for (; i < taken && in < size; ++i) {
      tree.Remove(s);
      tree.Put(s, data[in++]);
      s = (s + 1) & (N - 1);
      r = (r + 1) & (N - 1);
      tree.Insert(r);
    }
    for (; i < taken; ++i) {
      tree.Remove(s);
      s = (s + 1) & (N - 1);
      r = (r + 1) & (N - 1);
      if (--len) tree.Insert(r);
    }
  } while (len > 0);
}

}  // namespace packfmt
