#include "TPacketRecord.h"

#include "ParloSettings.h"
#include "mbFactory.h"

#include <openssl/crypto.h>

#include <cstring>

namespace parlo {

TPacketRecord::TPacketRecord(std::uint8_t flag) : flag(flag)
{
    // No message of the protocol carries this key (ConnectAcc's key is not one), so it comes from
    // the settings, never built in; unset it stays 32 zero bytes.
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
