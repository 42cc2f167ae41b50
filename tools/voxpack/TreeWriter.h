// Context-tree sections in the two encodings: Kaldi's binary ContextDependency stream and the
// engine's question tables.
#pragma once

#include "PackWriter.h"

#include <memory>
#include <vector>

namespace voxpack {

// An event map: constant (answer), table (key, children; null children allowed) or split (key,
// yes-set, yes, no).
struct TreeNode {
    enum Kind { Constant, Table, Split } kind = Constant;
    int answer = 0;
    int key = 0;
    std::vector<std::shared_ptr<TreeNode>> children; // table children, or {yes, no}
    std::vector<int> yesSet;
};

std::shared_ptr<TreeNode> constant(int answer);
std::shared_ptr<TreeNode> table(int key, std::vector<std::shared_ptr<TreeNode>> children);
std::shared_ptr<TreeNode> split(int key, std::vector<int> yesSet, std::shared_ptr<TreeNode> yes, std::shared_ptr<TreeNode> no);

// A monophone tree over phones 1 ... count - 1: pdf of (phone, state) = pdfs[phone][state].
std::shared_ptr<TreeNode> monophoneTree(const std::vector<std::vector<int>> &pdfs);

// The section (256-byte block first) of a Kaldi tree with context width n and position p.
Bytes kaldiTreeSection(const TreeNode &root, int n, int p, int16_t endId, const int16_t silence[3]);

// Question tables of monophones: every (phone, state) root is one node with question -1 whose
// no-answer is the pdf.
Bytes monophoneQuestionSection(const std::vector<std::vector<int>> &pdfs, int statesPerPhone, int16_t endId,
                               const int16_t silence[3]);

} // namespace voxpack
