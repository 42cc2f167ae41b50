// GoogleTest entry for Qt code: widgets need a QApplication, and tests default to the
// offscreen platform so they run without a display.
#include <QApplication>
#include <QEvent>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Log lines of the tests and of the programs they start go to the console.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_TO_CONSOLE"))
        qputenv("QT_LOGGING_TO_CONSOLE", "1");
    ::testing::InitGoogleTest(&argc, argv);
    // Browser views share GL contexts; the attribute must precede the application object.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // Objects the tests left to deleteLater go now, while Qt is whole: a network manager among
    // them would otherwise keep its request thread running into the static destructors.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
