/*
 * Does the scoring arithmetic in SSE registers, four floats a step, with scalar loops for lengths
 * that four does not divide. The matrix products come down to one dot product per output element,
 * fed from contiguous rows and a gathered column. The exponential and logarithm use masks instead
 * of branches, so the four lanes run the same instructions whatever their values. Nothing is kept
 * between calls or allocated; the caller supplies the buffers, the scratch column included.
 */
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
    // For n = 10 two vector steps cover k = 0 to 7 and the tail adds 8 and 9; changing this order
    // of additions can change the last bits of a score.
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
        // Feature i of frame f lies at x[i * t + f], so with t = 32 one frame's values are 32
        // floats apart and must be packed before four can be loaded together.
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

// The Cephes single-precision exponential: e^x = 2^n e^r with n = floor(x log2(e) + 1/2) and r
// reduced in two steps, its polynomial, then n put into the exponent bits.
__m128 vexp4(__m128 x)
{
    const __m128 one = _mm_set1_ps(1.0f);
    x = _mm_min_ps(x, _mm_set1_ps(88.3762626647949f));
    x = _mm_max_ps(x, _mm_set1_ps(-88.3762626647949f));
    __m128 fx = _mm_add_ps(_mm_mul_ps(x, _mm_set1_ps(1.44269504088896341f)), _mm_set1_ps(0.5f));
    // The conversion truncates towards zero, so fx = -1.3 gives -1; the compare then subtracts 1
    // to reach the floor, -2.
    __m128 tmp = _mm_cvtepi32_ps(_mm_cvttps_epi32(fx));
    fx = _mm_sub_ps(tmp, _mm_and_ps(_mm_cmpgt_ps(tmp, fx), one));
    x = _mm_sub_ps(x, _mm_mul_ps(fx, _mm_set1_ps(0.693359375f)));
    x = _mm_sub_ps(x, _mm_mul_ps(fx, _mm_set1_ps(-2.12194440e-4f)));
    const __m128 z = _mm_mul_ps(x, x);
    __m128 y = _mm_set1_ps(1.9875691500e-4f);
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(1.3981999507e-3f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(8.3334519073e-3f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(4.1665795894e-2f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(1.6666665459e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(5.0000001201e-1f));
    y = _mm_add_ps(_mm_add_ps(_mm_mul_ps(y, z), x), one);
    // Adding the bias 127 and shifting to bit 23 builds the float 2^n directly: n = 3 gives 130 <<
    // 23, which is 8.0.
    __m128i e = _mm_slli_epi32(_mm_add_epi32(_mm_cvttps_epi32(fx), _mm_set1_epi32(0x7f)), 23);
    return _mm_mul_ps(y, _mm_castsi128_ps(e));
}

// The Cephes single-precision logarithm: the mantissa in [sqrt(1/2), sqrt(2)) and its polynomial,
// plus the exponent times ln 2 in two parts; a lane at or below 0 gives -125.
__m128 vlog4(__m128 x)
{
    const __m128 one = _mm_set1_ps(1.0f);
    // Taken before the clamp below, which lifts zero and negative lanes to the smallest normal
    // float and would hide them.
    const __m128 invalid = _mm_cmple_ps(x, _mm_setzero_ps());
    x = _mm_max_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x00800000)));
    __m128i emm0 = _mm_srli_epi32(_mm_castps_si128(x), 23);
    x = _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(~0x7f800000)));
    x = _mm_or_ps(x, _mm_set1_ps(0.5f));
    emm0 = _mm_sub_epi32(emm0, _mm_set1_epi32(0x7f));
    __m128 e = _mm_add_ps(_mm_cvtepi32_ps(emm0), one);
    // A mantissa below sqrt(1/2) is doubled and its exponent lowered: 0.6 becomes 0.6 - 1 + 0.6 =
    // 0.2.
    const __m128 mask = _mm_cmplt_ps(x, _mm_set1_ps(0.707106781186547524f));
    __m128 tmp = _mm_and_ps(x, mask);
    x = _mm_sub_ps(x, one);
    e = _mm_sub_ps(e, _mm_and_ps(one, mask));
    x = _mm_add_ps(x, tmp);
    const __m128 z = _mm_mul_ps(x, x);
    __m128 y = _mm_set1_ps(7.0376836292e-2f);
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(-1.1514610310e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(1.1676998740e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(-1.2420140846e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(1.4249322787e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(-1.6668057665e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(2.0000714765e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(-2.4999993993e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(3.3333331174e-1f));
    y = _mm_mul_ps(_mm_mul_ps(y, x), z);
    y = _mm_add_ps(y, _mm_mul_ps(e, _mm_set1_ps(-2.12194440e-4f)));
    y = _mm_sub_ps(y, _mm_mul_ps(z, _mm_set1_ps(0.5f)));
    x = _mm_add_ps(_mm_add_ps(x, y), _mm_mul_ps(e, _mm_set1_ps(0.693359375f)));
    return _mm_or_ps(_mm_andnot_ps(invalid, x), _mm_and_ps(invalid, _mm_set1_ps(-125.0f)));
}
} // namespace voxgrade
