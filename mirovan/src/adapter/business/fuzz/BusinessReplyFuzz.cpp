// Fuzz target of the business client's reply readers: any reply text read as every kind of
// result record, as a configuration reply, and as a user record. Never a crash.
#include "adapter/business/ResultStatus.h"
#include "model/User.h"
#include "utils/json/Json.h"

#include <QString>

#include <cstdint>

namespace {

// A configuration reply as the client reads it: the "data" text of a status reply, read as the
// table of settings (the service addresses among them).
void readConfigReply(const QString &text)
{
    Json reply(text);
    if (reply.getInt(QStringLiteral("status")) == 1)
        Json(reply.getString(QStringLiteral("data"))).toStringHash();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    ResultStatus plain;
    plain.parse(text);
    ClassStatusResult status;
    status.parse(text);
    LightWeightClassStatusResult lightWeight;
    lightWeight.parse(text);
    InstitutionInfoResult institution;
    institution.parse(text);
    ClassActionResult action;
    action.parse(text);
    UploadPicResult upload;
    upload.parse(text);
    RoomMemberCountResult members;
    members.parse(text);
    readConfigReply(text);
    User user(text);
    return 0;
}
