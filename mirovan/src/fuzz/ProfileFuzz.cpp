// Fuzz target of the client's "profile.ini": the file loaded as the client loads it, then looked
// up by class-mode qualified keys, plain values and lists. Never a crash.
#include "Profile.h"

#include "ClientFuzzContext.h"

#include <QFile>

#include <cstdint>

struct ProfileFuzzAccess
{
    static void reload()
    {
        Profile *profile = Profile::instance();
        profile->m_loaded = false;
        profile->m_root = QVariant();
        profile->load();
    }
};

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    clientfuzz::startContext(argc, argv, R"({"appId":"demo"})");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!ClientContext::instance())
        return 0;
    QFile file(clientfuzz::folders().filePath(QStringLiteral("QOR_APP_DIR/profile.ini")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    ProfileFuzzAccess::reload();
    for (const char *key : {"ui.preview.aspectRatio", "ui.virovovu.layout", "control.reward", "global.ui.onlybackground",
                            "smallClass.control.reward", "number", "flag", "", ".", "a..b", "list"}) {
        Profile::getValue(QString::fromLatin1(key), QStringLiteral("fallback"));
        Profile::getList(QString::fromLatin1(key));
    }
    return 0;
}
