/*
 * Maps the caller's row-major buffers without copying and lets Eigen write the product straight
 * into non-overlapping y.
 */
#include "GemmProduct.h"

#include <Eigen/Dense>

namespace voxgrade {

void gemmProduct(const float *w, int m, int k, const float *x, int t, float *y)
{
    using RowMatrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    Eigen::Map<RowMatrix>(y, m, t).noalias() = Eigen::Map<const RowMatrix>(w, m, k) * Eigen::Map<const RowMatrix>(x, k, t);
}

} // namespace voxgrade
