#include "GemmProduct.h"

#include <Eigen/Dense>

namespace voxgrade {

void gemmProductBaseline(const float *w, int m, int k, const float *x, int t, float *y)
{
    using RowMatrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    Eigen::Map<RowMatrix>(y, m, t).noalias() = Eigen::Map<const RowMatrix>(w, m, k) * Eigen::Map<const RowMatrix>(x, k, t);
}

bool hasAvx2Fma()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

// Chosen by processor because the block product is most of the scoring time; the two differ only
// in float rounding.
void gemmProduct(const float *w, int m, int k, const float *x, int t, float *y)
{
    if (hasAvx2Fma())
        gemmProductAvx2(w, m, k, x, t, y);
    else
        gemmProductBaseline(w, m, k, x, t, y);
}

} // namespace voxgrade
