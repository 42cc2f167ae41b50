// The scoring's vector kernels: four floats at a time with unaligned loads, on the SSE and SSE2
// instructions every x86 processor has, so that one model gives one set of scores everywhere.
#pragma once

#include <emmintrin.h>

namespace voxgrade {

// Sum of x[k] y[k]: four lanes, the lanes added, then a tail of up to three.
float dotProduct(const float *x, const float *y, int n);
// Y (m x t) = W (m x k) X (k x t), X and Y feature-major; column t of X is gathered into column
// (k floats) before its m dot products.
void matMulFrames(const float *w, int m, int k, const float *x, int t, float *y, float *column);
// y[i] = a[i] + dot(row i of W (m x k), x); y may be a.
void matVecAdd(const float *w, int m, int k, const float *x, const float *a, float *y);
// y[k] += a[k] b[k].
void mulAddVec(const float *a, const float *b, float *y, int n);
// y[k] = a[k] b[k]; y may be a or b.
void mulVec(const float *a, const float *b, float *y, int n);
// e^x on four floats, the argument clamped to -88.3762626647949 .. +88.3762626647949.
__m128 vexp4(__m128 x);
// ln x on four floats; a lane with x <= 0 gives -125.
__m128 vlog4(__m128 x);

} // namespace voxgrade
