// The layer without a display: values keep their kinds through the page's message form, the
// browser does not start (nor its engine load) on the offscreen platform, and the encoders the
// error page uses.
#include "cef/CefApp.h"
#include "cef/CefClient.h"
#include "cef/CefValues.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(CefValues, KindsSurviveTheTaggedMessageForm)
{
    CefRefPtr<CefListValue> list = CefListValue::Create();
    list->SetInt(0, 7);
    list->SetDouble(1, 7.0);
    list->SetString(2, "q\"t");
    list->SetBool(3, true);
    list->SetNull(4);
    CefRefPtr<CefListValue> inner = CefListValue::Create();
    inner->SetInt(0, -3);
    list->SetList(5, inner);
    const CefRefPtr<CefListValue> back = cefvalue::listFromTagged(cefvalue::toTagged(list));
    ASSERT_EQ(back->GetSize(), 6u);
    const cef_value_type_t kinds[] = {VTYPE_INT, VTYPE_DOUBLE, VTYPE_STRING, VTYPE_BOOL, VTYPE_NULL, VTYPE_LIST};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(back->GetType(i), kinds[i]) << i;
    EXPECT_EQ(back->GetInt(0), 7);
    EXPECT_EQ(back->GetString(2), "q\"t");
    EXPECT_EQ(back->GetList(5)->GetInt(0), -3);
    // A page's "int" that does not fit stays the double it is; getters of other kinds give defaults.
    const QVariantMap big {{QStringLiteral("t"), QStringLiteral("i")}, {QStringLiteral("v"), 4294967296.0}};
    EXPECT_EQ(cefvalue::fromTagged(big)->GetType(), VTYPE_DOUBLE);
    EXPECT_EQ(back->GetInt(2), 0);
    EXPECT_EQ(back->GetString(9), "");
    EXPECT_EQ(cefvalue::listFromTagged(QVariant(QStringLiteral("junk")))->GetSize(), 0u);
}

// Whether QtWebEngine is mapped into this process.
bool engineLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt5WebEngineCore");
}

TEST(CefRuntime, OffscreenLoadsNoEngineAndCreatesNoBrowser)
{
    // Linking the layer brings no engine: only a browser start loads it.
    EXPECT_FALSE(engineLoaded());
    CefSettings settings;
    EXPECT_FALSE(CefInitialize(CefMainArgs(), settings, nullptr, nullptr));
    CefWindowInfo info;
    EXPECT_EQ(CefBrowserHost::CreateBrowserSync(info, nullptr, "about:blank", CefBrowserSettings(), nullptr, nullptr),
              nullptr);
    EXPECT_FALSE(engineLoaded());
}

TEST(CefEncoders, Base64AndUriEncodingOfThePageText)
{
    const std::string text = "a b+/";
    EXPECT_EQ(cef_base64encode(text.data(), text.size()), "YSBiKy8=");
    EXPECT_EQ(cef_uriencode("YSBiKy8= x", false), "YSBiKy8%3D%20x");
    EXPECT_EQ(cef_uriencode("a b", true), "a+b");
}

} // namespace
