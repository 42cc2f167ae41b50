// The block product of the acoustic scoring, Y (M x T) = W (M x K) X (K x T), row-major, with
// the widest vector instructions the processor has: AVX2 with FMA where it has them, else the
// baseline's.
#pragma once

namespace voxgrade {

void gemmProduct(const float *w, int m, int k, const float *x, int t, float *y);

// The same product with the baseline's instructions, and built for AVX2 and FMA (only for a
// processor that has both).
void gemmProductBaseline(const float *w, int m, int k, const float *x, int t, float *y);
void gemmProductAvx2(const float *w, int m, int k, const float *x, int t, float *y);
bool hasAvx2Fma();

} // namespace voxgrade
