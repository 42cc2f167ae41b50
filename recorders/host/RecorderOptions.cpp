#include "RecorderOptions.h"

namespace recorder {

namespace {

RecorderOptions &processOptions()
{
    static RecorderOptions options;
    return options;
}

} // namespace

RecorderOptions RecorderOptions::parse(const QStringList &arguments, const QString &programFolder)
{
    RecorderOptions o;
    o.dataPath = programFolder;
    QString handle;
    QString sampleRate;
    QString businessType;
    struct Valued
    {
        const char *name;
        QString *value;
    };
    const Valued valued[] = {
        {"-datapath", &o.dataPath}, {"-hostName", &o.hostName},   {"-hostHandle", &handle},
        {"-sdkAppId", &o.sdkAppId}, {"-signKey", &o.signKey},     {"-userId", &o.userId},
        {"-appId", &o.appId},       {"-bizId", &o.bizId},         {"-audioSampleRate", &sampleRate},
        {"-businessType", &businessType},
    };
    bool sampleRateGiven = false;
    bool businessTypeGiven = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == QLatin1String("-test") || arg == QLatin1String("-lmv"))
            o.startMode = arg;
        if (i + 1 >= arguments.size())
            continue;
        for (const Valued &v : valued) {
            if (arg == QLatin1String(v.name)) {
                *v.value = arguments.at(i + 1);
                sampleRateGiven = sampleRateGiven || v.value == &sampleRate;
                businessTypeGiven = businessTypeGiven || v.value == &businessType;
            }
        }
    }
    o.hostHandle = HWND(handle.toUInt()); // 0 when not a number or out of range
    if (sampleRateGiven)
        o.audioSampleRate = sampleRate.toInt();
    if (businessTypeGiven)
        o.businessType = businessType.toInt();
    return o;
}

const RecorderOptions &options()
{
    return processOptions();
}

void setOptions(const RecorderOptions &options)
{
    processOptions() = options;
}

} // namespace recorder
