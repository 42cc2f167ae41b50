#include "MD5.h"

#include <openssl/evp.h>

namespace tessaly {

struct MD5::State
{
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    bool finished = false;
    std::string hex;
    ~State() { EVP_MD_CTX_free(context); }
};

MD5::MD5() : state_(new State)
{
    if (state_->context)
        EVP_DigestInit_ex(state_->context, EVP_md5(), nullptr);
}

MD5::MD5(const std::string &text) : MD5()
{
    update(text.data(), text.size());
}

MD5::MD5(std::ifstream &stream) : MD5()
{
    if (!stream.good())
        return;
    char block[1024];
    while (stream) {
        stream.read(block, sizeof block);
        if (stream.gcount() > 0)
            update(block, size_t(stream.gcount()));
    }
    stream.close();
}

MD5::~MD5() = default;

void MD5::update(const void *bytes, size_t count)
{
    if (!state_->finished && state_->context && bytes && count)
        EVP_DigestUpdate(state_->context, bytes, count);
}

std::string MD5::hexDigest()
{
    if (!state_->finished) {
        state_->finished = true;
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (state_->context && EVP_DigestFinal_ex(state_->context, digest, &size)) {
            static const char kHex[] = "0123456789abcdef";
            for (unsigned int i = 0; i < size; ++i) {
                state_->hex += kHex[digest[i] >> 4];
                state_->hex += kHex[digest[i] & 15];
            }
        }
    }
    return state_->hex;
}

} // namespace tessaly
