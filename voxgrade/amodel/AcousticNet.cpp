/*
 * Loads one acoustic model section into float matrices that the scorer can use directly. The
 * section is read whole into memory; its first 256 bytes hold head text, and a bounded cursor
 * walks the rest in strict order: five header words, the layers, the mean and stdvar vectors, then
 * the priors. Each reader takes up where the previous one stopped, so a changed read order or size
 * shifts everything after it. The stored kind picks the feed-forward or recurrent layer reader,
 * and 8-bit weights are expanded to floats on the way in. A failed check logs a reason and passes
 * false up until loadAcousticNet returns null.
 */
#include "AcousticNet.h"

#include "Log.h"
#include "MemPool.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace voxgrade {

namespace {

constexpr int HeaderBytes = 256;
constexpr int MaxLayers = 100;
constexpr int MaxSpliceFrames = 11;
constexpr long MaxSectionBytes = 1L << 30;

// Scoring buffer limits (values), checked at the model's frame skip.
constexpr long BlockBufferValues = 33280;
constexpr long MaxRowLength = 8000;
constexpr long MaxDnnOutputs = 6500;
// Compared with a width times the evaluated frames, so a larger frame skip admits wider layers:
// 460800 allows 14400 values a frame at 32 evaluated frames and 28800 at 16.
constexpr long RecurrentBlockValues = 460800;
constexpr long GateBlockValues = 256000;
constexpr long MaxGateValues = 6500;
constexpr long MaxRecurrentOutputs = 7200;

// Returns false in every case, so a check can log and fail in one return statement or as the right
// side of an ||.
bool refuse(const std::string &why)
{
    logMessage("loadAcousticNet: " + why, Serious);
    return false;
}

// Bounded little-endian reads over the section's bytes.
class Cursor {
public:
    Cursor(const uint8_t *p, size_t n) : m_p(p), m_left(n) {}
    size_t left() const { return m_left; }
    // The sign is tested before the cast, because a negative count turned unsigned would look huge
    // rather than invalid.
    bool has(long long bytes) const { return bytes >= 0 && static_cast<unsigned long long>(bytes) <= m_left; }
    bool i32(int32_t *v)
    {
        if (!has(4))
            return refuse("section ends early");
        // Copied bytewise because the cursor can stand at an unaligned address, for instance after
        // an odd number of 8-bit weights.
        std::memcpy(v, m_p, 4);
        step(4);
        return true;
    }
    bool f32(float *v)
    {
        if (!has(4))
            return refuse("section ends early");
        std::memcpy(v, m_p, 4);
        step(4);
        // Infinities and NaNs stop the load here, so code working on floats from the section need
        // not test the raw values again.
        if (!std::isfinite(*v))
            return refuse("value not finite");
        return true;
    }
    bool i8(int8_t *v)
    {
        if (!has(1))
            return refuse("section ends early");
        *v = static_cast<int8_t>(*m_p);
        step(1);
        return true;
    }
    bool floatRow(float *row, long long n)
    {
        for (long long c = 0; c < n; ++c)
            if (!f32(&row[c]))
                return false;
        return true;
    }
    bool floats(CountedVector<float> &out, long long n)
    {
        // The size is checked against the bytes left before the resize, so a wrong count is
        // refused without allocating for it.
        if (n < 0 || !has(n * 4))
            return refuse("section ends early");
        out.resize(size_t(n));
        return floatRow(out.data(), n);
    }

private:
    void step(size_t n)
    {
        m_p += n;
        m_left -= n;
    }
    const uint8_t *m_p;
    size_t m_left;
};

// Dimensions are positive and small enough that byte counts of their products stay exact.
constexpr int32_t MaxDimension = 1 << 24;

// Tests two dimensions at once; a caller with a single one passes 1 as the other. With both at
// most 2^24, rows times columns times 4 is at most 2^50, which fits the long long byte counts.
bool positive(int32_t a, int32_t b)
{
    if (a <= 0 || b <= 0)
        return refuse("dimensions not positive");
    return (a <= MaxDimension && b <= MaxDimension) || refuse("dimensions out of range");
}

// Feed-forward rows: floats, or per row an inverse step and bytes, the bias column and the bias
// row kept as floats.
bool readDnnMatrix(Cursor &in, AmLayer &layer, bool fixed)
{
    const long long m = layer.rows, n = layer.cols;
    // A fixed matrix has a float step per row; each row but the last has n - 1 bytes and a float
    // bias, and the last has n floats. For m = 3 and n = 4 that is 12 + 2 * 7 + 16 = 42 bytes.
    const long long bytes = fixed ? m * 4 + (m - 1) * ((n - 1) + 4) + n * 4 : m * n * 4;
    if (!in.has(bytes))
        return refuse("section ends early");
    layer.weight.resize(size_t(m * n));
    for (long long r = 0; r < m; ++r) {
        float *row = layer.weight.data() + r * n;
        if (!fixed) {
            if (!in.floatRow(row, n))
                return false;
            continue;
        }
        // The step is stored for the last row too, although that row's values are plain floats; it
        // must still be read to keep the cursor in place.
        float s;
        if (!in.f32(&s))
            return false;
        for (long long c = 0; c < n; ++c) {
            if (c < n - 1 && r < m - 1) {
                int8_t q = 0;
                if (!in.i8(&q))
                    return false;
                // The stored step is a divisor: with s = 64, the byte 32 becomes 0.5. A step of 0
                // gives an infinity or, for a zero byte, a NaN, and the next check refuses both.
                row[c] = float(q) * (1.0f / s);
                if (!std::isfinite(row[c]))
                    return refuse("value not finite");
            } else if (!in.f32(&row[c])) {
                return false;
            }
        }
    }
    return true;
}

// Recurrent rows: floats, or per row a step (and a zero point in mode 1) and one byte a value.
bool readRecurrentMatrix(Cursor &in, CountedVector<float> &out, long long m, long long n, bool fixed, int zeroMode)
{
    // In mode 1 a fixed row carries one extra byte for its zero point: 2 rows of 3 values take 2 *
    // (4 + 1 + 3) = 16 bytes, against 14 in other modes.
    const long long bytes = fixed ? m * (4 + (zeroMode == 1 ? 1 : 0) + n) : m * n * 4;
    if (!in.has(bytes))
        return refuse("section ends early");
    out.resize(size_t(m * n));
    for (long long r = 0; r < m; ++r) {
        float *row = out.data() + r * n;
        if (!fixed) {
            if (!in.floatRow(row, n))
                return false;
            continue;
        }
        float s;
        int8_t zp = 0;
        if (!in.f32(&s) || (zeroMode == 1 && !in.i8(&zp)))
            return false;
        // Mode 1 multiplies by the stored step and other modes divide by it. In mode 1, s = 0.5,
        // zp = -2 and q = 10 give 6; otherwise zp stays 0, and s = 4 with q = 10 gives 2.5.
        const float step = zeroMode == 1 ? s : 1.0f / s;
        for (long long c = 0; c < n; ++c) {
            int8_t q = 0;
            if (!in.i8(&q))
                return false;
            row[c] = float(int(q) - int(zp)) * step;
            if (!std::isfinite(row[c]))
                return refuse("value not finite");
        }
    }
    return true;
}

// Reads rows, columns and weights for each layer in turn, checking the dimensions before the
// matrix is read. Rows and columns both count the bias, and evaluated is the number of frames
// scored per block.
bool readDnnLayers(Cursor &in, AcousticNet &net, bool fixed, int evaluated)
{
    if (net.layerCount < 2)
        return refuse("a feed-forward model needs at least two layers");
    for (int l = 0; l < net.layerCount; ++l) {
        AmLayer &layer = net.layers[size_t(l)];
        if (!in.i32(&layer.rows) || !in.i32(&layer.cols) || !positive(layer.rows, layer.cols))
            return false;
        std::printf("layer:%d, dimM:%d, dimN:%d\n", l, layer.rows, layer.cols);
        if (layer.cols < 2 || layer.rows < 2)
            return refuse("a feed-forward layer needs a bias row and column");
        // The previous layer's bias row becomes this layer's bias input, so the full counts must
        // match: a layer of 1025 rows feeds one of 1025 columns.
        if (l > 0 && layer.cols != net.layers[size_t(l - 1)].rows)
            return refuse("layer dimensions do not chain");
        // Through the chain check this also bounds the rows of each hidden layer; the last layer's
        // rows have their own limit after the loop.
        if (layer.cols > MaxRowLength)
            return refuse("layer wider than the scoring buffers");
        if (!readDnnMatrix(in, layer, fixed))
            return false;
    }
    const AmLayer &last = net.layers[size_t(net.layerCount - 1)];
    // The last layer's input is held for the whole block, so its width is limited by frame skip:
    // 33280 values allow 1040 columns at skip 0 (32 frames) and 2080 at skip 1 (16 frames).
    if (last.rows - 1 > MaxDnnOutputs || long(last.cols) * evaluated > BlockBufferValues)
        return refuse("output layer beyond the scoring buffers");
    return true;
}

// Reads a type word per layer and then the fields of that type, leaving weights, dimensions and
// the LSTM count in net. The input width of the first layer is checked later, against the mean
// size.
bool readRecurrentLayers(Cursor &in, AcousticNet &net, bool fixed, int zeroMode, int evaluated)
{
    // Stays -1 until an LSTM layer has been read, so the first one skips the chain check.
    int lastLstmOutput = -1;
    for (int l = 0; l < net.layerCount; ++l) {
        AmLayer &layer = net.layers[size_t(l)];
        if (!in.i32(&layer.layerType))
            return false;
        std::printf("layer_type %d\n", layer.layerType);
        if (layer.layerType == 1) {
            if (!in.i32(&layer.rows) || !in.i32(&layer.cols) || !positive(layer.rows, layer.cols))
                return false;
            std::printf("layer:%d, InputDim:%d, OutputDim:%d\n", l, layer.cols, layer.rows);
            if (!readRecurrentMatrix(in, layer.weight, layer.rows, layer.cols, fixed, zeroMode)
                || !in.floats(layer.bias, layer.rows))
                return false;
        } else if (layer.layerType == 2) {
            int32_t c = 0, i = 0, p = 0;
            if (!in.i32(&c) || !in.i32(&i) || !in.i32(&p) || !positive(c, i) || !positive(p, 1))
                return false;
            layer.cellDim = c;
            layer.cols = i;
            layer.rows = p;
            ++net.lstmLayerCount;
            std::printf("layer:%d, InputDim:%d, OutputDim:%d CellDim:%d\n", l, i, p, c);
            // Holds while each layer so far was an LSTM. An affine layer at 0 followed by an LSTM
            // at 1 gives 1 != 0 and is refused. The scorer relies on this to match its state
            // vectors to layers.
            if (l != net.lstmLayerCount - 1)
                return refuse("recurrent layers must come first");
            if (lastLstmOutput >= 0 && i != lastLstmOutput)
                return refuse("layer dimensions do not chain");
            // The four gate blocks lie one after another, C rows each, and the scorer splits them
            // as cell input, input, forget and output gate.
            const long long gates = 4LL * c;
            if (gates > MaxGateValues || gates * evaluated > GateBlockValues || c > MaxRowLength
                || static_cast<long long>(p) * evaluated > RecurrentBlockValues
                || static_cast<long long>(i) * evaluated > RecurrentBlockValues)
                return refuse("recurrent layer beyond the scoring buffers");
            // The || chain fixes the order in the section: input weights, recurrent weights, bias,
            // peepholes, projection. Peepholes are three runs of C values, for the input, forget
            // and output gates.
            if (!readRecurrentMatrix(in, layer.weight, gates, i, fixed, zeroMode)
                || !readRecurrentMatrix(in, layer.gifoM, gates, p, fixed, zeroMode) || !in.floats(layer.bias, gates)
                || !in.floats(layer.peep, 3LL * c) || !readRecurrentMatrix(in, layer.rM, p, c, fixed, zeroMode))
                return false;
            // Not read from the section; the scorer clamps each cell value to plus or minus this
            // bound.
            layer.cellClip = 50.0f;
            std::printf("cell_clip %f\n", double(layer.cellClip));
            std::printf("gifo_x %f\ngifo_m %f\nbias %f\n", double(layer.weight[0]), double(layer.gifoM[0]),
                        double(layer.bias[0]));
            std::printf("i_c %f\nf_c %f\no_c %f\nr_m %f\n", double(layer.peep[0]), double(layer.peep[size_t(c)]),
                        double(layer.peep[2 * size_t(c)]), double(layer.rM[0]));
            lastLstmOutput = p;
        }
    }
    const AmLayer &last = net.layers[size_t(net.layerCount - 1)];
    if (net.lstmLayerCount == 0 || last.layerType != 1)
        return refuse("a recurrent model needs projected LSTM layers and an affine output layer");
    if (last.cols != lastLstmOutput)
        return refuse("layer dimensions do not chain");
    if (last.rows > MaxRecurrentOutputs || static_cast<long long>(last.rows) * evaluated > RecurrentBlockValues
        || static_cast<long long>(last.cols) * evaluated > BlockBufferValues)
        return refuse("output layer beyond the scoring buffers");
    return true;
}

// Numbers separated by ":", each read as the C library reads a decimal (0 when it holds none);
// false, with the list empty, only for an empty text.
bool SplitStringToInts(const std::string &text, std::vector<int> &numbers)
{
    numbers.clear();
    if (text.empty())
        return false;
    size_t from = 0;
    while (true) {
        const size_t colon = text.find(':', from);
        // At the last number colon is npos, and substr cuts the oversized length to the end of the
        // text. "3:0:1" gives 3, 0, 1, and "3:" gives 3, 0.
        numbers.push_back(std::atoi(text.substr(from, colon - from).c_str()));
        if (colon == std::string::npos)
            break;
        from = colon + 1;
    }
    return true;
}

} // namespace

AcousticNet::~AcousticNet()
{
    // A feed-forward load refused after the layer count is set prints this as well, because the
    // partly filled net is destroyed on return.
    if (!recurrent() && layerCount > 0)
        std::printf("bpWDeleted\n");
}

int AcousticNet::outputs() const
{
    if (layerCount <= 0)
        return 0;
    const AmLayer &last = layers[size_t(layerCount - 1)];
    // Relies on modelType being set, so the loader assigns it before comparing the prior count
    // with this result.
    return recurrent() ? last.rows : last.rows - 1;
}

// Fills info as it reads, so a refused load can leave it partly changed. For feed-forward models
// info->statenum is also an input: a value other than 0 set by the caller is kept, along with ctc.
std::unique_ptr<AcousticNet> loadAcousticNet(FILE *file, long offset, long length, int frameSkip, ModelInfo *info)
{
    ModelInfo scratch;
    if (!info)
        info = &scratch;
    // At a frame skip of 31 a single evaluated frame already covers the 32-frame block.
    if (!file || offset < 0 || frameSkip < 0 || frameSkip > 31) {
        refuse("bad arguments");
        return nullptr;
    }
    if (length <= HeaderBytes + 4 || length > MaxSectionBytes) {
        refuse("section too short or too long");
        return nullptr;
    }
    CountedVector<uint8_t> bytes(static_cast<size_t>(length));
    if (std::fseek(file, offset, SEEK_SET) != 0 || std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        refuse("section ends early");
        return nullptr;
    }
    // The cursor points into bytes and owns nothing, so the buffer must outlive it.
    Cursor in(bytes.data() + HeaderBytes, bytes.size() - HeaderBytes);
    if (!in.i32(&info->modelType))
        return nullptr;
    static const char *const kinds[] = {"float dnn model\n", "fixed dnn model\n", "float lstm model\n",
                                        "fixed lstm model\n"};
    // A kind outside the four is read as a float recurrent model, without a kind line.
    const bool known = info->modelType >= 0 && info->modelType <= 3;
    if (known)
        std::printf("%s", kinds[info->modelType]);
    const bool recurrent = info->modelType != 0 && info->modelType != 1;
    const bool fixed = info->modelType == 1 || info->modelType == 3;
    if (!in.i32(&info->word0) || !in.i32(&info->layerCount) || !in.i32(&info->stateCount) || !in.i32(&info->word3))
        return nullptr;
    auto net = std::make_unique<AcousticNet>();
    net->frameSkip = frameSkip;
    // A fixed feed-forward model becomes 0, since its weights are floats once loaded;
    // info->modelType keeps the stored kind. An unknown kind such as 7 becomes 2.
    net->modelType = recurrent ? (fixed ? 3 : 2) : 0;
    const int evaluated = evaluatedFrames(frameSkip);
    int zeroMode = 0;
    if (recurrent) {
        // These values stand when the head text is empty; zeroMode then stays 0.
        info->statenum = 1;
        info->ctc = 1;
        // The head may fill its 256 bytes without a terminator, so the length is bounded by
        // strnlen. A text of "3:0:1" sets statenum 3, ctc 0 and zero mode 1.
        const std::string headText(reinterpret_cast<const char *>(bytes.data()),
                                   strnlen(reinterpret_cast<const char *>(bytes.data()), HeaderBytes));
        std::printf("%s\n", headText.c_str());
        std::vector<int> head;
        if (!SplitStringToInts(headText, head)) {
            std::printf("SplitStringToInts failure\n");
        } else {
            std::printf("head_params size: %d", int(head.size()));
            // One number names statenum without ctc: which outputs are blanks would be a guess.
            if (head.size() < 2) {
                refuse("head parameters need statenum and ctc");
                return nullptr;
            }
            info->statenum = head[0];
            info->ctc = head[1];
            zeroMode = head.size() > 2 ? head[2] : 0;
        }
        std::printf("statenum: %d ctc: %d zeropoint: %d\n", info->statenum, info->ctc, zeroMode);
    } else {
        // The feed-forward load (loadGlobalW_2d) runs inline: it shares the bounded reads of the
        // normalisation vectors and priors with the recurrent one below.
        std::printf("loadGlobalW_2d\n%snDepthL %d \nstate %d \n", kinds[info->modelType], info->layerCount,
                    info->stateCount);
        if (info->statenum == 0) {
            info->statenum = 3;
            info->ctc = 0;
        }
    }
    // Each layer begins with at least one 4-byte word, so a count the remaining bytes cannot hold
    // is refused before the array is allocated.
    if (info->layerCount <= 0 || info->layerCount > MaxLayers || !in.has(4LL * info->layerCount)) {
        refuse("layer count out of range");
        return nullptr;
    }
    net->layerCount = info->layerCount;
    net->layers = std::make_unique<AmLayer[]>(size_t(net->layerCount));
    if (!(recurrent ? readRecurrentLayers(in, *net, fixed, zeroMode, evaluated) : readDnnLayers(in, *net, fixed, evaluated)))
        return nullptr;

    if (!in.i32(&net->meanSize))
        return nullptr;
    if (!recurrent)
        std::printf("meanSize:%d\n", net->meanSize);
    // Feed-forward columns include the bias input, which the scorer adds itself and for which no
    // mean is stored.
    const int32_t inputWidth = recurrent ? net->layers[0].cols : net->layers[0].cols - 1;
    // The word0 test comes first because the remainder and the quotient divide by it. A word0 of
    // 40 and a mean size of 440 give 11 frames, the most accepted.
    if (info->word0 <= 0 || net->meanSize <= 0 || net->meanSize % info->word0 != 0
        || net->meanSize / info->word0 > MaxSpliceFrames) {
        refuse("mean size is not 1 to 11 frames of the feature dimension");
        return nullptr;
    }
    if (net->meanSize != inputWidth) {
        refuse("layer dimensions do not chain");
        return nullptr;
    }
    // The scorer adds mean to a feature and multiplies the sum by stdvar, so both are kept exactly
    // as stored.
    if (!in.floats(net->mean, net->meanSize) || !in.floats(net->stdvar, net->meanSize))
        return nullptr;
    int32_t priorSize;
    if (!in.i32(&priorSize))
        return nullptr;
    if (!recurrent)
        std::printf("priorSize %d\n", priorSize);
    if (priorSize != net->outputs()) {
        refuse("prior count differs from the outputs");
        return nullptr;
    }
    if (!in.floats(net->logPrior, priorSize))
        return nullptr;
    float sum = 0;
    // A count of 0 or less has no logarithm: its state's scores would be infinite or undefined.
    for (float c : net->logPrior) {
        if (c <= 0) {
            refuse("prior not positive");
            return nullptr;
        }
        sum += c;
    }
    // Finite counts can still add up to infinity, which would turn each log prior below into minus
    // infinity.
    if (!std::isfinite(sum)) {
        refuse("value not finite");
        return nullptr;
    }
    // Turns counts into log probabilities, which the scorer subtracts from its log-softmax output.
    // Counts 1 and 3 become log 0.25 and log 0.75. The sum must be complete first, as the counts
    // are overwritten in place.
    for (float &c : net->logPrior)
        c = std::log(c / sum);
    if (recurrent) {
        std::printf("mean %d %d\nmeanSize:%d\n", net->meanSize, inputWidth, net->meanSize);
        std::printf("mean %f\nstdvar %f\npriorSize %d\n", double(net->mean[0]), double(net->stdvar[0]), priorSize);
        // The second value printed sits at index 4151, so it needs more than 4151 priors.
        if (priorSize > 4151)
            std::printf("prior %.6f %.6f \n", double(net->logPrior[0]), double(net->logPrior[4151]));
        else
            std::printf("prior %.6f \n", double(net->logPrior[0]));
    } else {
        printAllocStats();
    }
    std::fflush(stdout);
    return net;
}

} // namespace voxgrade
