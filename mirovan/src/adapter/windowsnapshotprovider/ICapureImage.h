#pragma once
// The callback through which a capture asks its producer for the next frame, on whatever thread
// the capture runs.
class ICapureImage
{
public:
    virtual ~ICapureImage() = default;
    // data: the caller's buffer of width x height x 4 bytes (or null: set to the source's own
    // image). True when a frame of exactly that size was given; false when there is none, or
    // when the frame has another size, whose width and height are then set.
    virtual bool captureImage(unsigned char *&data, int &width, int &height) = 0;
};
