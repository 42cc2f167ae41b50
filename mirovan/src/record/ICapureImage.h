#pragma once
// A source that hands its latest image to a capture that pulls images.
class ICapureImage
{
public:
    virtual ~ICapureImage() = default;
    // data: the caller's buffer (filled when it is big enough) or null (set to the source's own
    // image); width and height: the buffer's size in, the image's size out.
    virtual bool getImage(unsigned char *&data, int &width, int &height) = 0;
};
