#pragma once
// libVideoProcess.so: the picture scaler the recorder links against. Format codes: 3 is 24-bit
// RGB, 30 is 32-bit ARGB, both in bitmap byte order (blue first), rows padded to 4 bytes; 0 is
// I420. A flip of 1 reads the source bottom row first (a bottom-up bitmap). Mode 1 scales with
// bilinear filtering.
#include <cstdint>

extern "C" {

void *Scalor_Create();
// Returns 0 on success, a negative value for a format or size it cannot handle.
int Scalor_Scale(void *handle, int sourceFormat, int sourceBits, int destinationFormat, int destinationBits, int mode,
                 const std::uint8_t *source, int sourceWidth, int sourceHeight, std::uint8_t *destination,
                 int destinationWidth, int destinationHeight, int flip);
void Scalor_Close(void *handle);
}
