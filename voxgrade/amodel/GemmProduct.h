// The block product of the acoustic scoring, Y (M x T) = W (M x K) X (K x T), row-major, through
// Eigen's general matrix product on the baseline instructions.
#pragma once

namespace voxgrade {

void gemmProduct(const float *w, int m, int k, const float *x, int t, float *y);

} // namespace voxgrade
