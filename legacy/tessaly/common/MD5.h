#pragma once
// The MD5 digest of a text, a stream or bytes added piece by piece, as 32 lower-case hex digits.
#include <fstream>
#include <memory>
#include <string>

namespace tessaly {

class MD5
{
public:
    MD5();
    explicit MD5(const std::string &text);
    // Reads the stream to its end in blocks of 1024 bytes, then closes it; a stream that is not
    // good adds nothing.
    explicit MD5(std::ifstream &stream);
    ~MD5();
    MD5(const MD5 &) = delete;
    MD5 &operator=(const MD5 &) = delete;

    // Ignored once the digest is finished.
    void update(const void *bytes, size_t count);
    // Finishes the digest on the first call; later calls return the same text.
    std::string hexDigest();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace tessaly
