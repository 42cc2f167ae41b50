// The text forms of the two model sections a pack needs besides dictionaries and grammars: an
// acoustic model written field by field in its section's order, and a context tree in the text
// form of Kaldi's ContextDependency object.
#pragma once

#include "AcousticWriter.h"
#include "TreeWriter.h"

#include <memory>
#include <string>

namespace voxpack {

// Whitespace-separated values, "#" to the end of a line a comment:
//   head modelType word0 layerCount stateCount word3
//   layers: DNN (types 0, 1): dimM dimN, then dimM x dimN weights, row by row (bias row and
//           column included); recurrent (types 2, 3): "2 C I P" and gifo_x (4C x I), gifo_m
//           (4C x P), bias (4C), i_c f_c o_c (3C), r_m (P x C), the LSTM layers first, then one
//           "1 O I" affine layer with its O x I weights and O biases
//   meanSize, mean, stdvar, priorSize, prior
// "head" is the head-parameter text ("statenum:ctc[:zeropoint]"), "-" for none. Weights are
// given as floats; the fixed types are quantised when the section is written.
bool acousticFromText(const std::string &text, AcousticSpec *spec, std::string *error);

// "ContextDependency N P ToPdf <map> EndContextDependency" with the maps "CE answer",
// "TE key count ( map ... )", "SE key [ phone ... ] { yes no }" and "NULL".
bool kaldiTreeFromText(const std::string &text, int *n, int *p, std::shared_ptr<TreeNode> *root, std::string *error);

} // namespace voxpack
