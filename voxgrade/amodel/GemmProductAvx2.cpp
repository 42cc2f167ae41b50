// Built with AVX2 and FMA. Eigen's templates are instantiated here under a namespace of their
// own, so that the linker cannot take these copies for the baseline's of the same names.
#define Eigen VoxgradeEigenAvx2
#include <Eigen/Dense>

#include "GemmProduct.h"

namespace voxgrade {

void gemmProductAvx2(const float *w, int m, int k, const float *x, int t, float *y)
{
    using RowMatrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    Eigen::Map<RowMatrix>(y, m, t).noalias() = Eigen::Map<const RowMatrix>(w, m, k) * Eigen::Map<const RowMatrix>(x, k, t);
}

} // namespace voxgrade
