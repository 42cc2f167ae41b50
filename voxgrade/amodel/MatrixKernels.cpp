#include "MatrixKernels.h"

#include <cstddef>
#include <emmintrin.h>

namespace voxgrade {

float dotProduct(const float *x, const float *y, int n)
{
    __m128 acc = _mm_setzero_ps();
    int k = 0;
    for (; k + 4 <= n; k += 4)
        acc = _mm_add_ps(acc, _mm_mul_ps(_mm_loadu_ps(x + k), _mm_loadu_ps(y + k)));
    float lanes[4];
    _mm_storeu_ps(lanes, acc);
    float sum = lanes[0] + lanes[1] + lanes[2] + lanes[3];
    for (; k < n; ++k)
        sum += x[k] * y[k];
    return sum;
}

void matMulFrames(const float *w, int m, int k, const float *x, int t, float *y, float *column)
{
    for (int f = 0; f < t; ++f) {
        for (int i = 0; i < k; ++i)
            column[i] = x[size_t(i) * size_t(t) + size_t(f)];
        for (int r = 0; r < m; ++r)
            y[size_t(r) * size_t(t) + size_t(f)] = dotProduct(w + size_t(r) * size_t(k), column, k);
    }
}

void matVecAdd(const float *w, int m, int k, const float *x, const float *a, float *y)
{
    for (int r = 0; r < m; ++r)
        y[r] = a[r] + dotProduct(w + size_t(r) * size_t(k), x, k);
}

void mulAddVec(const float *a, const float *b, float *y, int n)
{
    int k = 0;
    for (; k + 4 <= n; k += 4)
        _mm_storeu_ps(y + k, _mm_add_ps(_mm_loadu_ps(y + k), _mm_mul_ps(_mm_loadu_ps(a + k), _mm_loadu_ps(b + k))));
    for (; k < n; ++k)
        y[k] += a[k] * b[k];
}

void mulVec(const float *a, const float *b, float *y, int n)
{
    int k = 0;
    for (; k + 4 <= n; k += 4)
        _mm_storeu_ps(y + k, _mm_mul_ps(_mm_loadu_ps(a + k), _mm_loadu_ps(b + k)));
    for (; k < n; ++k)
        y[k] = a[k] * b[k];
}

} // namespace voxgrade
