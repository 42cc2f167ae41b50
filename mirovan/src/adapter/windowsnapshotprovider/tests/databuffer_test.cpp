/*
 * Checks DataBuffer's sizes, ownership and rectangle copies, and the order, capacity and null
 * handling of DataBufferPool. Pictures with numbered pixels show where a copied pixel came from,
 * and callbacks that count in two shared variables show when the pool makes or releases a buffer.
 */
#include "adapter/windowsnapshotprovider/DataBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 4 x 3 picture of 32-bit pixels whose value is 100 x row + column.
std::vector<quint32> numberedPicture(int width, int height)
{
    std::vector<quint32> pixels(size_t(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y * width + x)] = quint32(100 * y + x);
    return pixels;
}

quint32 pixelAt(const DataBuffer &buffer, int x, int y)
{
    return reinterpret_cast<const quint32 *>(buffer.data)[y * buffer.width + x];
}

// Shared by the tests in this file, so a test that reads a counter sets it to 0 first.
int released = 0;
int created = 0;

void createSmall(DataBuffer **made, void *)
{
    ++created;
    *made = new DataBuffer(2, 2, 32);
}

// Installed in place of the pool's own delete, so it has to free the buffer as well as count it.
void countRelease(DataBuffer *buffer)
{
    ++released;
    delete buffer;
}

} // namespace

TEST(DataBuffer, AllocatesAndWrapsWithoutOwning)
{
    DataBuffer owned(5, 3, 32);
    EXPECT_FALSE(owned.allocFailed);
    EXPECT_TRUE(owned.ownsData);
    EXPECT_EQ(owned.byteLength, 60);
    EXPECT_EQ(owned.bytesPerPixel, 4);

    std::vector<quint32> pixels = numberedPicture(4, 3);
    {
        DataBuffer wrapped(reinterpret_cast<unsigned char *>(pixels.data()), 4, 3, 32);
        EXPECT_FALSE(wrapped.ownsData);
        EXPECT_FALSE(wrapped.allocFailed);
        EXPECT_EQ(wrapped.data, reinterpret_cast<unsigned char *>(pixels.data()));
        EXPECT_EQ(wrapped.byteLength, 48);
    }
    EXPECT_EQ(pixels, numberedPicture(4, 3)) << "a view leaves the pixels it wrapped alone";

    // 2^20 x 2^20 x 4 is 2^42 bytes, more than an int can hold, so the size is refused before any
    // allocation is tried.
    DataBuffer huge(1 << 20, 1 << 20, 32);
    EXPECT_TRUE(huge.allocFailed);
    EXPECT_EQ(huge.data, nullptr);
}

TEST(DataBuffer, CopyRectTakesTheRowsOfTheRectangle)
{
    std::vector<quint32> pixels = numberedPicture(6, 5);
    const DataBuffer source(reinterpret_cast<unsigned char *>(pixels.data()), 6, 5, 32);
    DataBuffer target(1, 1, 32);
    // The 1 x 1 target has to grow from 4 to 48 bytes. The rectangle covers columns 2 to 4 and
    // rows 1 to 4, so its corners are 102, 104, 402 and 404.
    ASSERT_TRUE(target.copyRect(source, QRect(2, 1, 3, 4)));
    EXPECT_EQ(target.width, 3);
    EXPECT_EQ(target.height, 4);
    EXPECT_EQ(pixelAt(target, 0, 0), 102u);
    EXPECT_EQ(pixelAt(target, 2, 0), 104u);
    EXPECT_EQ(pixelAt(target, 0, 3), 402u);
    EXPECT_EQ(pixelAt(target, 2, 3), 404u);
}

TEST(DataBuffer, CopyRectRefusesRectanglesOutsideTheSource)
{
    std::vector<quint32> pixels = numberedPicture(6, 5);
    const DataBuffer source(reinterpret_cast<unsigned char *>(pixels.data()), 6, 5, 32);
    DataBuffer target(1, 1, 32);
    EXPECT_FALSE(target.copyRect(source, QRect(0, 5, 2, 1)));   // last row starts past the end
    EXPECT_FALSE(target.copyRect(source, QRect(5, 0, 2, 1)));   // wider than the source row
    EXPECT_FALSE(target.copyRect(source, QRect(-1, 0, 2, 1)));
    // A wrapper over null has no pixels of its own, and copyRect refuses it even though the
    // rectangle fits the source.
    DataBuffer empty(nullptr, 0, 0, 32);
    EXPECT_FALSE(empty.copyRect(source, QRect(0, 0, 1, 1)));
    // The refusals come before the resize, so the target keeps its old size.
    EXPECT_EQ(target.width, 1);
}

TEST(DataBufferPool, ReusesOldestFirstAndReleasesBeyondCapacity)
{
    created = 0;
    released = 0;
    {
        DataBufferPool pool(nullptr, &createSmall, &countRelease, 1);
        DataBuffer *a = pool.get();
        DataBuffer *b = pool.get();
        DataBuffer *c = pool.get();
        EXPECT_EQ(created, 3);
        pool.recycle(a);
        pool.recycle(b);
        pool.recycle(c); // two already pooled: over capacity
        EXPECT_EQ(released, 1);
        EXPECT_EQ(pool.get(), a);
        // Goes back so that the destructor finds two pooled buffers, a and b, and brings the count
        // from 1 to 3.
        pool.recycle(a);
    }
    EXPECT_EQ(released, 3);
}

TEST(DataBufferPool, WithoutABufferToMakeGetGivesNull)
{
    DataBufferPool none(nullptr, nullptr, nullptr, 2);
    EXPECT_EQ(none.get(), nullptr);
    DataBufferPool failing(nullptr, [](DataBuffer **made, void *) { *made = nullptr; }, nullptr, 2);
    EXPECT_EQ(failing.get(), nullptr);
}

TEST(DataBufferPool, ANullRecycledIsNotHandedOutLater)
{
    created = 0;
    DataBufferPool pool(nullptr, &createSmall, nullptr, 2);
    pool.recycle(nullptr);
    // Had the null been pooled, get would return it here and the create callback would not run.
    DataBuffer *made = pool.get();
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(created, 1);
    pool.recycle(made);
}

TEST(DataBufferPool, AMaximumOfTwoKeepsThreeAndClearReleasesThem)
{
    created = 0;
    released = 0;
    DataBufferPool pool(nullptr, &createSmall, &countRelease, 2);
    DataBuffer *buffers[4] = {pool.get(), pool.get(), pool.get(), pool.get()};
    EXPECT_EQ(created, 4);
    // The pool holds 0, 1 and 2 buffers at the first three calls, all within the maximum; at the
    // fourth it holds 3, so that buffer is released.
    for (DataBuffer *buffer : buffers)
        pool.recycle(buffer);
    EXPECT_EQ(released, 1);
    pool.clear();
    EXPECT_EQ(released, 4);
    DataBuffer *fresh = pool.get();
    EXPECT_EQ(created, 5) << "an emptied pool makes a new one";
    // Handing it back lets the pool's destructor free it.
    pool.recycle(fresh);
}

TEST(DataBuffer, AFullHdFrameHoldsFourBytesAPixel)
{
    DataBuffer frame(1920, 1080, 32);
    EXPECT_FALSE(frame.allocFailed);
    EXPECT_EQ(frame.byteLength, 1920 * 1080 * 4);
    EXPECT_EQ(frame.bytesPerPixel, 4);
}
