/*
 * Turns text lines on standard input into calls on a room and an area created by the loaded
 * library, and turns the library's callbacks into text lines on standard output. start() resolves
 * the two exports and hooks up the input; from then on the event loop drives readCommands(), which
 * cuts the bytes into lines and passes each to run(). Commands build on each other: init creates
 * the room, area needs that room, and the drawing and reading commands need the area. Answers go
 * out through ok() and fail(), callbacks through event(), all on one stream, so their order there
 * shows what happened first.
 */
#include "RiziziHost.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <unistd.h>

RiziziHost::RiziziHost(const Options &options) : m_options(options) {}

// The area goes before the room because it was initialised with the room's pointer. Members are
// destroyed after this body, so the frame and the library object still exist during these calls.
RiziziHost::~RiziziHost()
{
    if (m_area) {
        m_area->uninit();
        m_area->Release();
    }
    if (m_room) {
        m_room->uninit();
        m_room->Release();
    }
}

bool RiziziHost::start()
{
    if (!m_library.load(QStringLiteral("rizizi.dll"))) {
        std::fprintf(stderr, "rizizi-host: %s\n", qPrintable(m_library.errorString()));
        return false;
    }
    m_init = reinterpret_cast<RiziziDllInit>(m_library.resolve("DllInit"));
    m_create = reinterpret_cast<RiziziDllCreateInstance>(m_library.resolve("DllCreateInstance"));
    if (!m_init || !m_create) {
        std::fprintf(stderr, "rizizi-host: the library lacks its exports\n");
        return false;
    }
    // The notifier is made only once both exports are known, so no command can reach a null
    // m_create or m_init. It fires when the event loop runs, which is after "ready" has been
    // printed.
    m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_input, &QSocketNotifier::activated, this, &RiziziHost::readCommands);
    event(QStringLiteral("ready"));
    return true;
}

// Reads with ::read rather than stdio, because stdio could hold lines in its own buffer for which
// the notifier would not fire again.
void RiziziHost::readCommands()
{
    char chunk[4096];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got <= 0) {
        // At end of file the descriptor stays readable, so an enabled notifier would keep firing.
        m_input->setEnabled(false);
        QCoreApplication::quit(); // the test is done with us
        return;
    }
    m_buffer.append(chunk, int(got));
    int end;
    // One read may hold several commands or part of one: "pen 2\nsho" runs "pen 2" and leaves
    // "sho" in m_buffer for the next read.
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_buffer.left(end)).trimmed();
        // The line leaves the buffer before it runs: draw spins the event loop, and a nested
        // readCommands() would otherwise find the same line again.
        m_buffer.remove(0, end + 1);
        if (!line.isEmpty())
            run(line);
    }
}

void RiziziHost::ok(const QString &result)
{
    std::printf("ok %s\n", qUtf8Printable(result));
    // Standard output to a pipe is block buffered; without the flush the test would wait for an
    // answer still held here.
    std::fflush(stdout);
}

void RiziziHost::fail(const QString &why)
{
    std::printf("error %s\n", qUtf8Printable(why));
    std::fflush(stdout);
}

// May be called from a library thread, so the line reports which thread raised it. Each line is a
// single printf call, which keeps lines from two threads from mixing.
void RiziziHost::event(const QString &name, const QString &values)
{
    const bool main = QThread::currentThread() == QCoreApplication::instance()->thread();
    std::printf("event %s %s thread=%s\n", qUtf8Printable(name), qUtf8Printable(values), main ? "main" : "other");
    std::fflush(stdout);
}

// An empty name matches any child, so this yields the first direct child widget of the frame
// handed to the area, or null when there is none.
QWidget *RiziziHost::areaWidget() const
{
    return m_frame ? m_frame->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void RiziziHost::run(const QString &line)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Safe to call first(): readCommands() drops lines that are empty after trimming, so at least
    // one word exists.
    const QString verb = words.first();
    // The fallback covers only a missing word; a word that is not a number gives 0.
    const auto number = [&](int i, int fallback = 0) { return i < words.size() ? words.at(i).toInt() : fallback; };

    if (verb == QLatin1String("quit")) {
        ok();
        QCoreApplication::quit();
        return;
    }
    if (verb == QLatin1String("init")) {
        if (m_room)
            return fail(QStringLiteral("already initialised"));
        const std::wstring host = m_options.serverHost.toStdWString();
        if (!m_init(host.c_str(), L"bucket"))
            return fail(QStringLiteral("DllInit"));
        void *out = nullptr;
        if (!m_create(Virovovu::IID_Room, &out) || !out)
            return fail(QStringLiteral("no room"));
        m_room = static_cast<Virovovu::IRoom *>(out);
        // The command names online first, but the call takes it last: "init 1" passes false for
        // pageSync and true for online.
        m_room->init(m_options.role, this, this, false, number(2) != 0, number(1) != 0);
        return ok();
    }
    if (!m_room)
        return fail(QStringLiteral("init first"));

    // Here "ok" says only that the call was made; whether the room was entered comes as
    // onEnterSuccess or onEnterFailed.
    if (verb == QLatin1String("enter")) {
        m_room->enter(m_options.userId, m_options.roomId, Virovovu::RoomType1, QString());
        return ok();
    }
    if (verb == QLatin1String("leave")) {
        m_room->leave();
        return ok();
    }
    if (verb == QLatin1String("uninit")) {
        if (m_area) {
            m_area->uninit();
            m_area->Release();
            m_area = nullptr;
        }
        m_room->uninit();
        return ok();
    }
    if (verb == QLatin1String("area") && words.size() == 2) {
        if (m_area)
            return fail(QStringLiteral("one area only"));
        void *out = nullptr;
        if (!m_create(Virovovu::IID_Area, &out) || !out)
            return fail(QStringLiteral("no area"));
        m_area = static_cast<Virovovu::IArea *>(out);
        m_frame = std::make_unique<QFrame>();
        m_frame->resize(400, 300);
        m_area->init(this, words.at(1), m_room, m_frame.get());
        // The same 400 x 300 is used for the frame and for the pixmap in capture; change them
        // together.
        m_area->setPDrawArea(0, 0, 400, 300);
        m_frame->show();
        return ok();
    }
    // Past this point authorize alone works without an area. An unknown verb sent before there is
    // an area is therefore answered "no area", not "unknown command".
    if (!m_area && verb != QLatin1String("authorize"))
        return fail(QStringLiteral("no area"));
    if (verb == QLatin1String("show")) {
        m_area->showPage(number(1));
        return ok();
    }
    if (verb == QLatin1String("pen")) {
        m_room->setPenType(Virovovu::PenType(number(1)));
        return ok();
    }
    // TwoHostsTest sends 5 to undo, 4 to redo, 3 to clear, and 2 to delete what a click with pen 1
    // has picked.
    if (verb == QLatin1String("cmd")) {
        m_area->setCmdType(Virovovu::CmdType(number(1)));
        return ok();
    }
    if (verb == QLatin1String("draw") && words.size() >= 5) {
        QWidget *widget = areaWidget();
        if (!widget)
            return fail(QStringLiteral("no area widget"));
        const QPoint from(number(1), number(2));
        const QPoint to(number(3), number(4));
        // Six moves by default; 0 or a negative count still gives one move, which ends on the
        // target.
        const int steps = qMax(1, number(5, 6));
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= steps; ++i) {
            // The wait runs the event loop, so callbacks can print events in the middle of a drag.
            // A caller should await the answer before sending its next command.
            QTest::qWait(2);
            // Multiplying before dividing keeps the points on the line: for "draw 20 20 120 80",
            // move 3 of 6 adds (100,60)*3/6 = (50,30) and lands on (70,50), the point the delete
            // test clicks. The left button is given as held, as in a real drag.
            QMouseEvent move(QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(widget, &move);
        }
        QTest::qWait(2);
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
        return ok();
    }
    if (verb == QLatin1String("click") && words.size() >= 3) {
        QWidget *widget = areaWidget();
        if (!widget)
            return fail(QStringLiteral("no area widget"));
        const QPoint at(number(1), number(2));
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
        return ok();
    }
    if (verb == QLatin1String("authorize") && words.size() >= 3) {
        m_room->authorize(number(1), Virovovu::Permission(number(2)));
        return ok();
    }
    if (verb == QLatin1String("capture") && words.size() >= 3) {
        // Capturing also turns the area to that page and leaves it there.
        m_area->showPage(number(1));
        QPixmap pixmap(400, 300);
        pixmap.fill(Qt::white);
        if (!m_area->capture(&pixmap))
            return fail(QStringLiteral("capture refused"));
        // RGB32 pixels read back fully opaque, so the comparison with qRgb below depends on colour
        // alone.
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
        QDir().mkpath(QFileInfo(words.at(2)).absolutePath());
        if (!image.save(words.at(2)))
            return fail(QStringLiteral("cannot write ") + words.at(2));
        // Counts every pixel that is not pure white, including faint edge pixels; 0 means a blank
        // page.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    ++inked;
        return ok(QString::number(inked));
    }
    if (verb == QLatin1String("serialize")) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        m_area->serializePage(&stream, number(1));
        // Hex keeps binary data on one line, since raw bytes could contain a newline and split the
        // answer.
        return ok(QString::fromLatin1(bytes.toHex()));
    }
    // Also reached by a known verb with too few words, such as draw with three numbers.
    fail(QStringLiteral("unknown command: ") + line);
}

void RiziziHost::onNotifyShowArea(const QString &areaId, int pageIndex)
{
    event(QStringLiteral("onNotifyShowArea"), QStringLiteral("%1 %2").arg(areaId).arg(pageIndex));
}

void RiziziHost::notifyEnterRoom(int userId)
{
    event(QStringLiteral("notifyEnterRoom"), QString::number(userId));
}

void RiziziHost::notifyExitRoom(int userId)
{
    event(QStringLiteral("notifyExitRoom"), QString::number(userId));
}

void RiziziHost::notifyAuthorize(Virovovu::Permission permission)
{
    event(QStringLiteral("notifyAuthorize"), QString::number(int(permission)));
}

// With no values the line has two spaces before "thread=", and TwoHostsTest compares that text
// whole.
void RiziziHost::notifyDisconnection()
{
    event(QStringLiteral("notifyDisconnection"));
}

void RiziziHost::notifyConnection()
{
    event(QStringLiteral("notifyConnection"));
}

void RiziziHost::onNotifyDestroyArea(const QString &areaId)
{
    event(QStringLiteral("onNotifyDestroyArea"), areaId);
}

void RiziziHost::onNotifyCreateArea(const QString &areaId)
{
    event(QStringLiteral("onNotifyCreateArea"), areaId);
}

void RiziziHost::onNotifyRoomErrorInfo(const QString &info)
{
    event(QStringLiteral("onNotifyRoomErrorInfo"), info);
}

void RiziziHost::onDestoryRoom(const QString &roomId)
{
    event(QStringLiteral("onDestoryRoom"), roomId);
}

void RiziziHost::onDestoryRoomFail(int code, const QString &message)
{
    event(QStringLiteral("onDestoryRoomFail"), QStringLiteral("%1 %2").arg(code).arg(message));
}

// Only the number of users is printed, not who they are: "3 0" is permission 3 with an empty map.
void RiziziHost::onEnterSuccess(Virovovu::Permission permission, const QMap<int, Virovovu::Permission> &users)
{
    event(QStringLiteral("onEnterSuccess"), QStringLiteral("%1 %2").arg(int(permission)).arg(users.size()));
}

void RiziziHost::onEnterFailed(int code, const QString &message)
{
    event(QStringLiteral("onEnterFailed"), QStringLiteral("%1 %2").arg(code).arg(message));
}

// TwoHostsTest expects this once for a room opened with "init 0", and not at all after leaving an
// online one.
void RiziziHost::onLeaveSuccess()
{
    event(QStringLiteral("onLeaveSuccess"));
}

void RiziziHost::onLeaveFailed(int reason, const QString &message)
{
    event(QStringLiteral("onLeaveFailed"), QStringLiteral("%1 %2").arg(reason).arg(message));
}

void RiziziHost::onAuthorizeSuccess(int userId)
{
    event(QStringLiteral("onAuthorizeSuccess"), QString::number(userId));
}

void RiziziHost::onAuthorizeFailed(int userId, int code, const QString &message)
{
    event(QStringLiteral("onAuthorizeFailed"), QStringLiteral("%1 %2 %3").arg(userId).arg(code).arg(message));
}

void RiziziHost::onShowTips(const QString &text)
{
    event(QStringLiteral("onShowTips"), text);
}

void RiziziHost::pullStaticStrokesBegin()
{
    event(QStringLiteral("pullStaticStrokesBegin"));
}

void RiziziHost::pullStaticStrokesEnd()
{
    event(QStringLiteral("pullStaticStrokesEnd"));
}

// The flag is printed as 0 or 1.
void RiziziHost::onRedoStateChanged(bool canRedo)
{
    event(QStringLiteral("onRedoStateChanged"), QString::number(int(canRedo)));
}

void RiziziHost::onUndoStateChanged(bool canUndo)
{
    event(QStringLiteral("onUndoStateChanged"), QString::number(int(canUndo)));
}
