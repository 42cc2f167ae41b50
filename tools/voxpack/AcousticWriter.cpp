/*
 * Serialises an acoustic model into one byte block: a 256-byte text header, five integers, the
 * layers, then mean, deviation and prior vectors. acousticSection derives from the kind whether
 * layers are feed-forward or recurrent and whether weights are floats or bytes, and hands each
 * matrix to putDnnLayer or putMatrix. Those append row by row, with a scale of its own for each
 * quantised row. Most arrays carry no length, so the vectors in the spec must match the dimensions
 * written before them.
 */
#include "AcousticWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace voxpack {

// Appends the four bytes in the machine's own byte order; the memcpy avoids an unaligned or
// aliased access.
void putI32(Bytes &out, int32_t v)
{
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

void putF32(Bytes &out, float v)
{
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

namespace {

// Largest magnitude of n values, 0 for an empty or all-zero range; callers test for that 0 before
// dividing.
float largest(const float *v, size_t n)
{
    float m = 0;
    for (size_t i = 0; i < n; ++i)
        m = std::max(m, std::fabs(v[i]));
    return m;
}

// Rounds to the nearest step, halves away from zero. For a row of 0.5 and -0.25 the scale is 127 /
// 0.5 = 254, giving 127 and -64. The result is never -128.
int8_t quantise(float w, float scale)
{
    return int8_t(std::clamp<long>(std::lround(w * scale), -127, 127));
}

// Feed-forward rows: the inverse step, bytes for the weights, floats for the bias column and row.
void putDnnLayer(Bytes &out, const DnnLayerSpec &l, bool fixed)
{
    putI32(out, l.rows);
    putI32(out, l.cols);
    for (int r = 0; r < l.rows; ++r) {
        const float *row = l.weight.data() + size_t(r) * size_t(l.cols);
        if (!fixed) {
            for (int c = 0; c < l.cols; ++c)
                putF32(out, row[c]);
            continue;
        }
        // The bias column is left out, so a large bias does not coarsen the weights' steps.
        const float m = largest(row, size_t(l.cols - 1));
        const float s = m > 0 ? 127.0f / m : 1.0f;
        putF32(out, s);
        for (int c = 0; c < l.cols; ++c) {
            // In a 3 x 3 layer the first two rows take 4 + 2 + 4 = 10 bytes each. The last one,
            // the bias row, is all floats, yet still has its scale in front: 16 bytes.
            if (c < l.cols - 1 && r < l.rows - 1)
                out.push_back(uint8_t(quantise(row[c], s)));
            else
                putF32(out, row[c]);
        }
    }
}

// Recurrent rows: floats, or a step (and zero point in mode 1) and one byte a value.
void putMatrix(Bytes &out, const std::vector<float> &m, int rows, int cols, bool fixed, bool zeroPoints)
{
    for (int r = 0; r < rows; ++r) {
        const float *row = m.data() + size_t(r) * size_t(cols);
        if (!fixed) {
            for (int c = 0; c < cols; ++c)
                putF32(out, row[c]);
            continue;
        }
        if (!zeroPoints) {
            const float mx = largest(row, size_t(cols));
            const float s = mx > 0 ? 127.0f / mx : 1.0f;
            putF32(out, s);
            for (int c = 0; c < cols; ++c)
                out.push_back(uint8_t(quantise(row[c], s)));
            continue;
        }
        const float lo = *std::min_element(row, row + cols), hi = *std::max_element(row, row + cols);
        // Here the float is the step itself, not its inverse as in the branch above. A row from -1
        // to 1.54 has step 0.01 and zero point -27, so its ends become -127 and 127; a value is
        // recovered as (byte - zero point) * step.
        const float step = hi > lo ? (hi - lo) / 254.0f : 1.0f;
        const int zp = int(std::clamp<long>(std::lround(-(hi + lo) / 2 / step), -127, 127));
        putF32(out, step);
        out.push_back(uint8_t(int8_t(zp)));
        for (int c = 0; c < cols; ++c)
            out.push_back(uint8_t(int8_t(std::clamp<long>(std::lround(row[c] / step) + zp, -128, 127))));
    }
}

void putFloats(Bytes &out, const std::vector<float> &v)
{
    for (float f : v)
        putF32(out, f);
}

} // namespace

Bytes acousticSection(const AcousticSpec &spec)
{
    Bytes out(256, 0);
    // At most 255 characters are copied, so the header always ends in a zero byte.
    std::memcpy(out.data(), spec.head.data(), std::min<size_t>(spec.head.size(), 255));
    const bool recurrent = spec.kind == 2 || spec.kind == 3;
    const bool fixed = spec.kind == 1 || spec.kind == 3;
    bool zeroPoints = false;
    if (recurrent) {
        // The flag follows the second colon: "3000:1:1" turns zero points on, "3000:1" does not.
        // Without any colon, npos + 1 wraps to 0 and the search fails again.
        const size_t second = spec.head.find(':', spec.head.find(':') + 1);
        zeroPoints = second != std::string::npos && std::atoi(spec.head.c_str() + second + 1) == 1;
    }
    putI32(out, spec.kind);
    putI32(out, spec.word0);
    // The affine output layer counts as one more recurrent layer.
    putI32(out, int32_t(recurrent ? spec.lstm.size() + 1 : spec.dnn.size()));
    putI32(out, spec.stateCount);
    putI32(out, spec.word3);
    if (!recurrent) {
        for (const DnnLayerSpec &l : spec.dnn)
            putDnnLayer(out, l, fixed);
    } else {
        for (const LstmLayerSpec &l : spec.lstm) {
            // Each recurrent layer starts with its type, 2 here and 1 for the affine layer below.
            putI32(out, 2);
            putI32(out, l.cell);
            putI32(out, l.input);
            putI32(out, l.output);
            putMatrix(out, l.gifoX, 4 * l.cell, l.input, fixed, zeroPoints);
            putMatrix(out, l.gifoM, 4 * l.cell, l.output, fixed, zeroPoints);
            putFloats(out, l.bias);
            putFloats(out, l.peep);
            putMatrix(out, l.rM, l.output, l.cell, fixed, zeroPoints);
        }
        putI32(out, 1);
        putI32(out, spec.affine.output);
        putI32(out, spec.affine.input);
        putMatrix(out, spec.affine.weight, spec.affine.output, spec.affine.input, fixed, zeroPoints);
        putFloats(out, spec.affine.bias);
    }
    putI32(out, int32_t(spec.mean.size()));
    putFloats(out, spec.mean);
    // No count of its own: it must be as long as the mean.
    putFloats(out, spec.stdvar);
    putI32(out, int32_t(spec.prior.size()));
    putFloats(out, spec.prior);
    return out;
}

} // namespace voxpack
