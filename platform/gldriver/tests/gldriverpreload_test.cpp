#include "gldriver/GlDriverPreload.h"

#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <dlfcn.h>

// The definition the LLVM stand-in reaches only when its own binding does not come first.
extern "C" int sampleOwner()
{
    return 2;
}

namespace {

bool isLoaded(const std::string &name)
{
    void *handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

bool contains(const std::vector<std::string> &names, const std::string &name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Sets the variables for the test's span, then puts back what was there.
class Environment
{
public:
    void set(const char *name, const char *value)
    {
        saved_.emplace_back(name, qgetenv(name), qEnvironmentVariableIsSet(name));
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~Environment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (std::get<2>(*it))
                qputenv(std::get<0>(*it), std::get<1>(*it));
            else
                qunsetenv(std::get<0>(*it));
        }
    }

private:
    std::vector<std::tuple<const char *, QByteArray, bool>> saved_;
};

const char kSampleLlvm[] = "libLLVMqorsample.so";

std::string systemDriversLlvm()
{
    for (const std::string &name : gldriver::neededLibraries("/usr/lib/" QOR_MULTIARCH "/dri/swrast_dri.so"))
        if (name.compare(0, 7, "libLLVM") == 0)
            return name;
    return {};
}

// The test main starts GL with its application object (the browser's shared context), so the
// preload comes before it, as in the client's main.
struct EarlyPreload
{
    bool loadedBefore;
    std::string loaded;
};
const EarlyPreload g_early = [] {
    const bool before = isLoaded(systemDriversLlvm());
    return EarlyPreload{before, gldriver::preloadGlDriverLibraries()};
}();

} // namespace

TEST(GlDriverPreload, TheDriversLlvmServesARealContextAfterwards)
{
    const std::string llvm = systemDriversLlvm();
    ASSERT_FALSE(llvm.empty()) << "the software driver needs no LLVM";
    ASSERT_FALSE(g_early.loadedBefore);
    EXPECT_EQ(g_early.loaded, llvm);
    EXPECT_TRUE(isLoaded(llvm));
    // Loaded once only.
    EXPECT_EQ(gldriver::preloadGlDriverLibraries(), std::string());

    // The driver then loads over it and draws.
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    ASSERT_TRUE(context.create());
    ASSERT_TRUE(context.makeCurrent(&surface));
    QOpenGLFunctions *gl = context.functions();
    GLuint texture = 0;
    GLuint framebuffer = 0;
    gl->glGenTextures(1, &texture);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl->glGenFramebuffers(1, &framebuffer);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(gl->glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    gl->glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    gl->glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_NEAR(pixel[0], 51, 1);
    EXPECT_NEAR(pixel[1], 102, 1);
    EXPECT_NEAR(pixel[2], 153, 1);
    EXPECT_EQ(pixel[3], 255);
    context.doneCurrent();
}

TEST(GlDriverPreload, NothingIsLoadedWhereGlDoesNotStartThroughX11)
{
    struct Case
    {
        const char *display;
        const char *platform;
        const char *integration;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr}, {"", nullptr, nullptr},    {":7", "offscreen", nullptr},
        {":7", "wayland", nullptr},  {":7", nullptr, "none"},   {":7", "xcb", "xcb_egl"},
    };
    for (const Case &c : cases) {
        Environment env;
        env.set("LIBGL_DRIVERS_PATH", QOR_GL_SAMPLE_FOLDER);
        env.set("DISPLAY", c.display);
        env.set("QT_QPA_PLATFORM", c.platform);
        env.set("QT_XCB_GL_INTEGRATION", c.integration);
        EXPECT_EQ(gldriver::preloadGlDriverLibraries(), std::string())
            << (c.display ? c.display : "-") << " " << (c.platform ? c.platform : "-");
    }
    EXPECT_FALSE(isLoaded(kSampleLlvm));
}

// The stand-ins: the driver folder found in LIBGL_DRIVERS_PATH, its LLVM loaded with its own
// definitions ahead of the program's.
TEST(GlDriverPreload, TheDriversLlvmBindsToItself)
{
    {
        Environment env;
        env.set("LIBGL_DRIVERS_PATH", "/nonexistent:" QOR_GL_SAMPLE_FOLDER);
        env.set("DISPLAY", ":7");
        env.set("QT_QPA_PLATFORM", "xcb");
        env.set("QT_XCB_GL_INTEGRATION", nullptr);
        ASSERT_EQ(gldriver::preloadGlDriverLibraries(), std::string(kSampleLlvm));
    }
    void *llvm = dlopen(QOR_GL_SAMPLE_LIBRARY, RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(llvm, nullptr);
    auto ask = reinterpret_cast<int (*)()>(dlsym(llvm, "sampleAskOwner"));
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask(), 1);
    // An ordinary load of it would have reached the program's definition.
    EXPECT_EQ(sampleOwner(), 2);
    dlclose(llvm);
}

TEST(GlDriverPreload, NeededLibrariesAreReadFromTheFileOrNotAtAll)
{
    const std::vector<std::string> needed = gldriver::neededLibraries(QOR_GL_SAMPLE_FOLDER "/swrast_dri.so");
    EXPECT_EQ(needed, std::vector<std::string>{kSampleLlvm});
    // A system library of tens of megabytes, read only where its headers point.
    EXPECT_TRUE(contains(gldriver::neededLibraries("/usr/lib/" QOR_MULTIARCH "/dri/swrast_dri.so"), "libc.so.6"));

    QFile whole(QStringLiteral(QOR_GL_SAMPLE_FOLDER "/swrast_dri.so"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray image = whole.readAll();
    QTemporaryDir dir;
    const auto write = [&dir](const char *name, const QByteArray &bytes) {
        QFile file(dir.filePath(QLatin1String(name)));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName().toStdString();
    };
    QByteArray thirtyTwoBit = image;
    thirtyTwoBit[4] = 1; // ELFCLASS32
    // The header and the program headers, without the segments they point to.
    const int headers = 64 + 56 * (uchar(image[56]) | uchar(image[57]) << 8);
    const std::string files[] = {
        dir.filePath(QStringLiteral("missing.so")).toStdString(),
        write("empty.so", QByteArray()),
        write("text.so", QByteArray("not a library at all, and longer than an ELF header is")),
        write("header-only.so", image.left(64)),
        write("headers-only.so", image.left(headers)),
        write("32bit.so", thirtyTwoBit),
    };
    for (const std::string &file : files)
        EXPECT_TRUE(gldriver::neededLibraries(file).empty()) << file;
}
