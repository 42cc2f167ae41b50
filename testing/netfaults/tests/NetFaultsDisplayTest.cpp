// The displays of a fault run. An X server picks its number by the abstract sockets of its own
// network namespace, and a client in a member's namespace reaches its display by the socket file
// alone: an X server of another namespace on the number of one of the run's must neither take the
// run's clients nor lose its socket file to the run. The test makes a run of its own ("disp") and
// starts a server outside it; ctest gives it an X socket folder of its own, so that this server's
// socket file is no other test's.
#include "TestSupport.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const QString kRun = QStringLiteral("disp");
const QString kHelper = QStringLiteral(QOR_NETFAULT_HELPER);

// The mark a display's root window holds (xprop), asked by a client started through `launcher`;
// empty without an answer.
QString markOf(const QString &display, const QStringList &launcher)
{
    QProcess xprop;
    xprop.setProcessChannelMode(QProcess::MergedChannels);
    xprop.start(launcher.first(), launcher.mid(1) + QStringList{"xprop", "-display", display, "-root", "QNF_MARK"});
    if (!xprop.waitForFinished(15000) || xprop.exitCode() != 0)
        return {};
    return QRegularExpression(QStringLiteral("QNF_MARK\\(STRING\\) = \"(\\w+)\"")).match(QString::fromUtf8(xprop.readAll())).captured(1);
}

// Inside the run: the run's display made as the scenarios make their clients' (the wrapper's X
// server, in the stack's namespace) and marked "inside"; its number on the first line; once told
// (a line on its input), the mark as a client in the teacher's namespace reads it.
const char *const kInside = R"(xprop -root -f QNF_MARK 8s -set QNF_MARK inside || exit 1
echo "display ${DISPLAY#:}"
read -r go
"$QOR_NETFAULT_HELPER" exec "$QOR_NETFAULT_RUN" teacher xprop -display "$DISPLAY" -root QNF_MARK)";

TEST(NetFaultsDisplays, AServerOutsideTheRunOnItsNumberTakesNoneOfItsClientsAndKeepsItsOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root (namespaces)";
    if (!qEnvironmentVariableIsSet("QOR_NETFAULT_PRIVATE_X11"))
        GTEST_SKIP() << "runs only through ctest, with an X socket folder of its own";
    QProcess inside;
    inside.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    inside.start(kHelper, {"run", kRun, "60", "--", kHelper, "exec", kRun, "stack", QStringLiteral(QOR_XVFB_RUN), "--",
                           "sh", "-c", kInside});
    QString number;
    qortest::waitUntil([&] {
        if (inside.canReadLine())
            number = QString::fromUtf8(inside.readLine()).trimmed().section(' ', 1);
        return !number.isEmpty() || inside.state() == QProcess::NotRunning;
    }, 30000);
    ASSERT_FALSE(number.isEmpty()) << "the run's display did not start: " << inside.readAll().toStdString();
    const QString display = ':' + number;

    // Another test's server on that number, in a namespace of its own, made after the run's and
    // before the run's client reaches its display (a client started late under load).
    QProcess outside;
    outside.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    outside.start(QStringLiteral("unshare"), {"--net", "--", "Xvfb", display, "-displayfd", "1", "-nolisten", "tcp", "-noreset"});
    const bool up = qortest::waitUntil([&] { return outside.canReadLine() || outside.state() == QProcess::NotRunning; }, 30000)
                    && outside.canReadLine();
    const QStringList elsewhere{"unshare", "--net", "--"};
    const bool marked = up && QProcess::execute(QStringLiteral("unshare"), elsewhere + QStringList{"xprop", "-display", display, "-root", "-f",
                                                                                               "QNF_MARK", "8s", "-set", "QNF_MARK", "outside"}) == 0;

    inside.write("go\n");
    inside.closeWriteChannel();
    const bool ended = inside.waitForFinished(60000);
    const QString member = QString::fromUtf8(inside.readAll());
    // The run is over and its server gone: the outside server's file is still its own.
    const QString afterwards = markOf(display, elsewhere);
    outside.terminate();
    if (!outside.waitForFinished(5000)) {
        outside.kill();
        outside.waitForFinished(5000);
    }
    ASSERT_TRUE(up) << "no X server on " << display.toStdString() << " outside the run";
    ASSERT_TRUE(marked) << "the outside server took no mark";
    ASSERT_TRUE(ended && inside.exitCode() == 0) << "the run: " << member.toStdString();
    EXPECT_TRUE(member.contains(QLatin1String("QNF_MARK(STRING) = \"inside\"")))
        << "a client in the teacher's namespace reached another display than the run's: " << member.toStdString();
    EXPECT_EQ(afterwards.toStdString(), "outside") << "the run took the outside server's socket file";
}

} // namespace
