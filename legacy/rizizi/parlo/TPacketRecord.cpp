#include "TPacketRecord.h"

#include "ParloSettings.h"
#include "mbFactory.h"

#include <openssl/crypto.h>

#include <cstring>

namespace parlo {

TPacketRecord::TPacketRecord(std::uint8_t flag) : flag(flag)
{
    const auto settingKey = ParloSettings::instance().key();
    std::memcpy(key, settingKey.data(), sizeof(key));
}

TPacketRecord::~TPacketRecord()
{
    OPENSSL_cleanse(key, sizeof(key));
    mbFactory::Instance().FreeBlock(raw);
}

void TPacketRecord::release()
{
    if (ref.fetch_sub(1) - 1 <= 0)
        delete this;
}

} // namespace parlo
