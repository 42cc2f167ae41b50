// The client's web views: QtWebKit stays out of what the client loads at start and comes with the
// first view, whose page, frame and settings reach the engine's own.
#include "adapter/webadapter/webkit/WebKitEngine.h"
#include "adapter/webadapter/webkit/WebKitView.h"

#include "gldriver/GlDriverPreload.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// The folder of the client's libraries (and of the engine module).
QString libraryFolder()
{
    // dladdr finds the loaded file that holds the given address, here the library with
    // WebKitEngine::instance. It returns 0 when it finds none, and the empty folder then stops the
    // first test at its ASSERT.
    Dl_info self{};
    if (!dladdr(reinterpret_cast<void *>(&WebKitEngine::instance), &self) || !self.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath();
}

// Every library a file needs at load, followed through the libraries of its own folder.
QSet<QString> neededAtLoad(const QString &file)
{
    // Holds the names already met. It ends the walk when libraries need each other, and it is also
    // the result; the starting file itself is not put in.
    QSet<QString> seen;
    QStringList pending{file};
    const QDir folder = QFileInfo(file).absoluteDir();
    while (!pending.isEmpty()) {
        for (const std::string &name : gldriver::neededLibraries(QFile::encodeName(pending.takeFirst()).toStdString())) {
            const QString library = QString::fromStdString(name);
            if (seen.contains(library))
                continue;
            seen.insert(library);
            // Only neighbours of the starting file are opened in turn. A library from another
            // folder is recorded by name, but its own needs are not followed.
            if (folder.exists(library))
                pending << folder.filePath(library);
        }
    }
    return seen;
}

bool engineModuleLoaded()
{
    const QByteArray path = QFile::encodeName(libraryFolder() + QStringLiteral("/libmirovan_webkit_engine.so"));
    // RTLD_NOLOAD loads nothing: it gives a handle only if the module is already in the process.
    // The handle counts as a reference, so it is closed again below.
    void *module = dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD);
    if (module)
        dlclose(module);
    return module != nullptr;
}

} // namespace

TEST(WebKitView, TheClientNeedsNoQtWebKitAtLoadButItsEngineModuleDoes)
{
    const QString folder = libraryFolder();
    ASSERT_FALSE(folder.isEmpty());
    for (const QString &file : {folder + QStringLiteral("/libmirovancore.so"), folder + QStringLiteral("/mirovan")}) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(QFileInfo::exists(file));
        const QSet<QString> needed = neededAtLoad(file);
        // Shows that the list was really read, since an empty set would pass the loop below
        // without checking anything.
        EXPECT_TRUE(needed.contains(QStringLiteral("libQt5Widgets.so.5")));
        for (const QString &library : needed)
            EXPECT_FALSE(library.startsWith(QStringLiteral("libQt5WebKit"))) << library.toStdString();
    }
    EXPECT_TRUE(neededAtLoad(folder + QStringLiteral("/libmirovan_webkit_engine.so"))
                    .contains(QStringLiteral("libQt5WebKit.so.5")));
}

TEST(WebKitView, AViewBringsTheEngineAndRelaysItsPageFrameAndSignals)
{
    WebKitView view;
    ASSERT_NE(view.engineView(), nullptr);
    EXPECT_TRUE(engineModuleLoaded());
    EXPECT_EQ(view.engineView()->parent(), &view);
    // The test page carries a script, so JavaScript is turned on before the page is set.
    view.settings()->setAttribute(WebKitSettings::JavascriptEnabled, true);

    QObject native;
    native.setObjectName(QStringLiteral("from the client"));
    QSignalSpy started(&view, &WebKitView::loadStarted);
    QSignalSpy finished(&view, &WebKitView::loadFinished);
    QSignalSpy frameFinished(view.page()->mainFrame(), &WebKitFrame::loadFinished);
    int cleared = 0;
    // The object is added in the handler because the page's script reads window.native while it
    // loads. Added after setHtml it could come too late, and a cleared window object loses what
    // was added before.
    QObject::connect(view.page()->mainFrame(), &WebKitFrame::javaScriptWindowObjectCleared, [&] {
        ++cleared;
        view.page()->mainFrame()->addToJavaScriptWindowObject(QStringLiteral("native"), &native);
    });
    // The base URL is not fetched. It gives the page its address and origin, which the checks on
    // url() and securityOrigin() read back.
    view.setHtml(QStringLiteral("<script>var seen = window.native.objectName;</script>"),
                 QUrl(QStringLiteral("http://origin.test:8080/page.html")));
    // Loading may already finish inside setHtml. The count is looked at first, since wait() wants
    // a further signal and would otherwise run out its 10 seconds and fail.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(10000));
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_GE(started.count(), 1);
    EXPECT_EQ(frameFinished.count(), finished.count());
    EXPECT_GE(cleared, 1);
    EXPECT_EQ(view.page()->mainFrame()->evaluateJavaScript(QStringLiteral("seen")).toString(),
              QStringLiteral("from the client"));
    EXPECT_EQ(view.page()->mainFrame()->evaluateJavaScript(QStringLiteral("6 * 7")).toInt(), 42);
    EXPECT_EQ(view.page()->mainFrame()->url(), QUrl(QStringLiteral("http://origin.test:8080/page.html")));
    const WebKitSecurityOrigin origin = view.page()->mainFrame()->securityOrigin();
    EXPECT_EQ(origin.scheme, QStringLiteral("http"));
    EXPECT_EQ(origin.host, QStringLiteral("origin.test"));
    EXPECT_EQ(origin.port, 8080);
    EXPECT_NE(view.page()->networkAccessManager(), nullptr);
}

TEST(WebKitView, APageOfTheClientsDialogsAnswersItsOwnAlertsConfirmsAndPrompts)
{
    WebKitView view;
    view.page()->setAnswersJavaScriptDialogs(true);
    view.setHtml(QStringLiteral("<p>dialog</p>"));
    WebKitFrame *frame = view.page()->mainFrame();
    // Each would wait for a person's answer otherwise.
    EXPECT_TRUE(frame->evaluateJavaScript(QStringLiteral("alert('x'); true")).toBool());
    EXPECT_TRUE(frame->evaluateJavaScript(QStringLiteral("confirm('sure?')")).toBool());
    // A cancelled prompt gives null in JavaScript, so a value other than null shows that it was
    // accepted. The text itself is not checked.
    EXPECT_TRUE(frame->evaluateJavaScript(QStringLiteral("prompt('name?') !== null")).toBool());
}
