/*
 * Builds event maps in memory and encodes context trees in two ways. kaldiTreeSection walks a node
 * tree recursively through writeMap, while monophoneQuestionSection skips the nodes and writes
 * flat tables straight from the pdf lists. Both put a 256-byte block in front, whose first byte
 * tells the encodings apart.
 */
#include "TreeWriter.h"

#include "AcousticWriter.h"

#include <cstring>
#include <string>

namespace voxpack {

std::shared_ptr<TreeNode> constant(int answer)
{
    auto n = std::make_shared<TreeNode>();
    n->answer = answer;
    return n;
}

std::shared_ptr<TreeNode> table(int key, std::vector<std::shared_ptr<TreeNode>> children)
{
    auto n = std::make_shared<TreeNode>();
    n->kind = TreeNode::Table;
    n->key = key;
    n->children = std::move(children);
    return n;
}

std::shared_ptr<TreeNode> split(int key, std::vector<int> yesSet, std::shared_ptr<TreeNode> yes, std::shared_ptr<TreeNode> no)
{
    auto n = std::make_shared<TreeNode>();
    n->kind = TreeNode::Split;
    n->key = key;
    n->yesSet = std::move(yesSet);
    n->children = {std::move(yes), std::move(no)};
    return n;
}

// Two levels: key 0 picks the phone and key -1, Kaldi's pdf-class key, the state. With pdfs {{},
// {4, 5, 6}} phone 0 becomes a null child, and phone 1 in state 2 answers 6.
std::shared_ptr<TreeNode> monophoneTree(const std::vector<std::vector<int>> &pdfs)
{
    std::vector<std::shared_ptr<TreeNode>> phones;
    for (const auto &states : pdfs) {
        std::vector<std::shared_ptr<TreeNode>> byState;
        for (int pdf : states)
            byState.push_back(constant(pdf));
        phones.push_back(states.empty() ? nullptr : table(-1, byState));
    }
    return table(0, phones);
}

namespace {

void token(Bytes &out, const std::string &t)
{
    out.insert(out.end(), t.begin(), t.end());
    out.push_back(' ');
}

// Kaldi's binary numbers carry a leading size byte, negative for unsigned types; the table size is
// written with -4 for that reason.
void int32(Bytes &out, int32_t v, int8_t size = 4)
{
    out.push_back(uint8_t(size));
    putI32(out, v);
}

void writeMap(Bytes &out, const TreeNode *n)
{
    // A null child is still written, which keeps the later children at their indexes.
    if (!n) {
        token(out, "NULL");
        return;
    }
    switch (n->kind) {
    case TreeNode::Constant:
        token(out, "CE");
        int32(out, n->answer);
        break;
    case TreeNode::Table:
        token(out, "TE");
        int32(out, n->key);
        int32(out, int32_t(n->children.size()), -4);
        token(out, "(");
        for (const auto &c : n->children)
            writeMap(out, c.get());
        token(out, ")");
        break;
    case TreeNode::Split:
        token(out, "SE");
        int32(out, n->key);
        // An integer vector has one size byte for its elements, then the count and the bare
        // values: {3, 4} takes 1 + 4 + 8 = 13 bytes.
        out.push_back(4);
        putI32(out, int32_t(n->yesSet.size()));
        for (int v : n->yesSet)
            putI32(out, v);
        token(out, "{");
        writeMap(out, n->children[0].get());
        writeMap(out, n->children[1].get());
        token(out, "}");
        break;
    }
}

void putI16At(Bytes &out, size_t at, int16_t v)
{
    std::memcpy(out.data() + at, &v, 2);
}

} // namespace

Bytes kaldiTreeSection(const TreeNode &root, int n, int p, int16_t endId, const int16_t silence[3])
{
    Bytes out(256, 0);
    out[0] = 2;
    putI16At(out, 1, endId);
    for (int s = 0; s < 3; ++s)
        putI16At(out, 3 + 2 * size_t(s), silence[s]);
    // A zero byte and 'B' open a Kaldi binary stream.
    out.push_back(0);
    out.push_back('B');
    token(out, "ContextDependency");
    int32(out, n);
    int32(out, p);
    token(out, "ToPdf");
    writeMap(out, &root);
    token(out, "EndContextDependency");
    return out;
}

Bytes monophoneQuestionSection(const std::vector<std::vector<int>> &pdfs, int statesPerPhone, int16_t endId,
                               const int16_t silence[3])
{
    Bytes out(256, 0);
    out[0] = 1;
    Bytes header(56, 0);
    const size_t roots = pdfs.size() * size_t(statesPerPhone);
    putI16At(header, 8, endId);
    for (int s = 0; s < 3; ++s)
        putI16At(header, 10 + 2 * size_t(s), silence[s]);
    // A node is three 16-bit values, 6 bytes. Two phones of three states make 6 roots, nodesEnd 36
    // and a section of 256 + 56 + 24 + 36 = 372 bytes.
    const int32_t nodesAt = 0, nodesEnd = int32_t(roots * 6);
    std::memcpy(header.data() + 48, &nodesAt, 4);
    std::memcpy(header.data() + 52, &nodesEnd, 4);
    out.insert(out.end(), header.begin(), header.end());
    for (size_t r = 0; r < roots; ++r)
        putI32(out, int32_t(r));
    for (size_t phone = 0; phone < pdfs.size(); ++phone)
        for (int s = 0; s < statesPerPhone; ++s) {
            // Phones with fewer states are filled with pdf 0, so the node of a state stays at
            // phone * statesPerPhone + s, the index written above.
            const int pdf = size_t(s) < pdfs[phone].size() ? pdfs[phone][size_t(s)] : 0;
            for (int16_t v : {int16_t(-1), int16_t(pdf), int16_t(pdf)}) {
                uint8_t b[2];
                std::memcpy(b, &v, 2);
                out.insert(out.end(), b, b + 2);
            }
        }
    return out;
}

} // namespace voxpack
