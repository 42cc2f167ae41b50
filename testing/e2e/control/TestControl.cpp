// The class script's control channel (ControlChannel.h), linked into the test build of the client
// only (mirovan-e2e). Its commands:
//   find NAME              visible widgets whose object name or class is NAME, in display
//                          coordinates (the test delivers real input there)
//   seats                  user ids and frame numbers read back from the pictures drawn into
//                          visible native windows, with the windows' places
//   bars                   visible native windows showing GStreamer's test source (a camera of
//                          the machine's devices): place, path, whether the picture is mirrored,
//                          and the user name its seat shows
//   js SCRIPT              runs SCRIPT in the first visible embedded browser and returns its value
//   chat TEXT              sends TEXT from the class's chat box (shown or not), as its send button does
//   chatjs SCRIPT          runs SCRIPT in the class's chat page (shown or not) and returns its value
//   newwhiteboard          opens a new whiteboard at the teacher, as the document list's button does
//   send TYPE MESSAGE      sends MESSAGE (text to the line's end) to the class room under the
//                          carrier type TYPE, as any code of the client could
//   award MESSAGE          sends MESSAGE (an award's JSON, to the line's end) to the class room as
//                          the teacher's client sends a recorded award on ("award_new")
//   texts NAME             the texts of the labels and buttons shown inside each visible widget
//                          of that object name or class (a tip dialog, a toast)
//   textplaces NAME        every label and button with a text shown inside the visible widgets of
//                          that object name or class: its text and the part of it on the display
//   talkswitch 1|0         the member list page's stream-talk switch, through the page's adapter
//   talk JSON              the member list page's talk button ({"uid":..,"type":"1"|"0"}), through
//                          the page's adapter
//   browsers               the visible embedded browsers: page address, place, and the
//                          document id of those showing a document page (else empty)
//   jsurl PART SCRIPT      runs SCRIPT in the first visible embedded browser whose page address
//                          holds PART and returns its value
//   timers                 every timer dialog of the client, shown or not: its class, whether it
//                          is visible, the digits it shows ("05:00") and its state (0 stopped,
//                          1 running, 2 paused)
//   status                 the current class of the client: its id and status (1 not started,
//                          2 in class, 3 ended), or ok false without one
//   scrollbars NAME        the vertical scroll bars inside each visible widget of that object name
//                          or class, shown or not: value and maximum
//   players                every media player window of the client, shown or not: its class,
//                          whether it is visible, its state (0 stopped, 1 playing, 2 paused),
//                          position in seconds, playback rate and whether it has loaded
//   opennewdoc URL NAME DATA   opens a document with its data (JSON, to the line's end) at the
//                          teacher, as the cloud box's opening with data does
//   chatbutton             opens the class's chat window, as the chat button of a large class's
//                          screen share does
//   plaintexts NAME        the plain texts of each visible text edit of that object name or class
//                          (a notice, a chat box), shown or not inside it
//   stalls                 the event loop's stalls since the last call, and a new window begun
//                          (the first call starts the probe): a 5 ms timer's lateness past its
//                          interval, {"ticks","p50","p99","max"} in ms
//   handsseen              when each user's raised or lowered hand reached the user states'
//                          listeners (the member list among them) since the last call:
//                          {"up":{ID:ns},"down":{ID:ns}} on CLOCK_MONOTONIC (the first call
//                          starts listening)
//   chatmuteall            the teacher's chat mute of the whole class (or its lifting, the
//                          second time), as the chat box's forbid button does, shown or not
//   strokes                the whiteboard page the first visible whiteboard panel shows: its
//                          document id, page id and the page's strokes in the library's saved-page
//                          form (base64), as the blackboard's save writes them
// Nothing else of the client changes: the normal program has no such channel.
#include "ClientContext.h"
#include "ControlChannel.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "media/engine/FramePattern.h"
#include "media/engine/MediaEngine.h"
#include "model/ClassEntry.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "modules/cef-web-adapter/CefKVRDocJSSDK.h"
#include "modules/cef-web-view/CefWebView.h"
#include "view/avplayer/AVPlayerBaseView.h"
#include "view/chatviews/ChatInputFrame.h"
#include "view/chatviews/ChatWebView.h"
#include "view/chatviews/MyChatEdit.h"
#include "view/memberlist/MemberListWebView.h"
#include "view/timer/TimerDialog.h"
#include "view/virovovuviews/WhiteBoardPanel.h"
#include "virovovu/VirovovuContext.h"
#include "virovovu/VirovovuRoom.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDataStream>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

QJsonObject answer(bool ok, const QJsonValue &result)
{
    return qortest::controlAnswer(ok, result);
}

bool matches(const QWidget *widget, const QString &name)
{
    return widget->objectName() == name || widget->inherits(name.toLatin1().constData());
}

QList<QWidget *> visibleWidgets(const QString &name)
{
    QList<QWidget *> found;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->isVisible() && matches(widget, name))
            found.append(widget);
    }
    return found;
}

QJsonObject find(const QString &name)
{
    QJsonArray rows;
    for (QWidget *widget : visibleWidgets(name)) {
        const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
        rows.append(QJsonObject{{"x", origin.x()},
                                {"y", origin.y()},
                                {"w", widget->width()},
                                {"h", widget->height()},
                                {"class", widget->metaObject()->className()},
                                {"name", widget->objectName()},
                                {"enabled", widget->isEnabled()},
                                {"window", QString::number(widget->window()->winId())}});
    }
    return answer(true, rows);
}

QString pathOf(const QWidget *widget)
{
    QStringList path;
    for (const QWidget *w = widget; w; w = w->parentWidget())
        path.append(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    return path.join(QLatin1Char('/'));
}

// Each picture's user id, the window's place and the object names (else classes) of the window
// and its parents, innermost first.
QJsonObject seats()
{
    QJsonArray rows;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (!widget->isVisible() || widget->internalWinId() == 0)
            continue;
        const mediaengine::PatternInfo info = mediaengine::decodePattern(
            mediaengine::Engine::instance().renderedFrame(mediaengine::WindowId(widget->internalWinId())));
        if (!info.valid)
            continue;
        const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
        rows.append(QJsonObject{{"user", QString::fromStdString(info.userId)},
                                {"frame", qint64(info.frameNumber)},
                                {"x", origin.x()},
                                {"y", origin.y()},
                                {"w", widget->width()},
                                {"h", widget->height()},
                                {"path", pathOf(widget)}});
    }
    return answer(true, rows);
}

// The test source's colour bars: white at one end of the top row, blue at the other.
int barsDirection(const QImage &picture)
{
    if (picture.width() < 64 || picture.height() < 16)
        return 0;
    const int y = picture.height() / 8;
    const auto white = [](const QColor &c) { return c.red() > 150 && c.green() > 150 && c.blue() > 150; };
    const auto blue = [](const QColor &c) { return c.blue() > 150 && c.red() < 80 && c.green() < 80; };
    const QColor left = picture.pixelColor(picture.width() / 28, y);
    const QColor right = picture.pixelColor(picture.width() - picture.width() / 28, y);
    if (white(left) && blue(right))
        return 1;
    return blue(left) && white(right) ? -1 : 0;
}

// The user name of the seat around a video window: the nearest name label of its seat.
QString seatName(const QWidget *window)
{
    for (const QWidget *w = window; w; w = w->parentWidget()) {
        if (const auto *label = w->findChild<QLabel *>(QStringLiteral("actorNameLabel")))
            return label->text();
    }
    return QString();
}

QJsonObject bars()
{
    QJsonArray rows;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (!widget->isVisible() || widget->internalWinId() == 0)
            continue;
        const int direction = barsDirection(
            mediaengine::Engine::instance().renderedFrame(mediaengine::WindowId(widget->internalWinId())));
        if (direction == 0)
            continue;
        const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
        rows.append(QJsonObject{{"mirrored", direction < 0},
                                {"name", seatName(widget)},
                                {"x", origin.x()},
                                {"y", origin.y()},
                                {"w", widget->width()},
                                {"h", widget->height()},
                                {"path", pathOf(widget)}});
    }
    return answer(true, rows);
}

QJsonObject js(const QString &script)
{
    const QList<QWidget *> views = visibleWidgets(QStringLiteral("CefWebView"));
    if (views.isEmpty())
        return answer(false, QStringLiteral("no visible browser"));
    return answer(true, QJsonValue::fromVariant(static_cast<CefWebView *>(views.first())->eval(script)));
}

// The class's chat page and chat box: the first of each, shown or not (a class may keep its chat
// box folded away).
template <typename T>
T *firstOf()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (T *found = qobject_cast<T *>(widget))
            return found;
    }
    return nullptr;
}

QJsonObject chat(const QString &text)
{
    MyChatEdit *edit = firstOf<MyChatEdit>();
    if (!edit)
        return answer(false, QStringLiteral("no chat box"));
    edit->setPlainText(text);
    edit->slot_sendChatMsg();
    return answer(edit->toPlainText().isEmpty(), QJsonValue());
}

QJsonObject chatJs(const QString &script)
{
    ChatWebView *view = firstOf<ChatWebView>();
    if (!view)
        return answer(false, QStringLiteral("no chat page"));
    return answer(true, QJsonValue::fromVariant(view->page()->mainFrame()->evaluateJavaScript(script)));
}

// The shown texts inside each visible widget of that name, outermost first.
QJsonObject texts(const QString &name)
{
    QJsonArray rows;
    for (QWidget *widget : visibleWidgets(name)) {
        QStringList shown;
        QList<QWidget *> inside{widget};
        inside += widget->findChildren<QWidget *>();
        for (QWidget *w : qAsConst(inside)) {
            if (!w->isVisible())
                continue;
            if (auto *label = qobject_cast<QLabel *>(w); label && !label->text().isEmpty())
                shown.append(label->text());
            else if (auto *button = qobject_cast<QAbstractButton *>(w); button && !button->text().isEmpty())
                shown.append(button->text());
        }
        rows.append(QJsonArray::fromStringList(shown));
    }
    return answer(true, rows);
}

QJsonObject textPlaces(const QString &name)
{
    QJsonArray rows;
    for (QWidget *widget : visibleWidgets(name)) {
        QList<QWidget *> inside{widget};
        inside += widget->findChildren<QWidget *>();
        for (QWidget *w : qAsConst(inside)) {
            QString text;
            if (auto *label = qobject_cast<QLabel *>(w))
                text = label->text();
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                text = button->text();
            // The part not hidden by the parents and siblings of its window.
            const QRect shown = w->visibleRegion().boundingRect();
            if (!w->isVisible() || text.trimmed().isEmpty() || shown.isEmpty())
                continue;
            const QPoint origin = w->mapToGlobal(shown.topLeft());
            rows.append(QJsonObject{{"text", text},
                                    {"x", origin.x()},
                                    {"y", origin.y()},
                                    {"w", shown.width()},
                                    {"h", shown.height()}});
        }
    }
    return answer(true, rows);
}

QJsonObject timers()
{
    QJsonArray rows;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *dialog = qobject_cast<TimerDialog *>(widget)) {
            const QPoint origin = dialog->mapToGlobal(QPoint(0, 0));
            rows.append(QJsonObject{{"class", dialog->metaObject()->className()},
                                    {"visible", dialog->isVisible()},
                                    {"text", dialog->shownText()},
                                    {"state", dialog->state()},
                                    {"x", origin.x()},
                                    {"y", origin.y()},
                                    {"w", dialog->width()},
                                    {"h", dialog->height()}});
        }
    }
    return answer(true, rows);
}

// The member list page's adapter: the page's calls reach the client through it.
MemberListWebAdapter *memberListAdapter()
{
    MemberListWebView *view = firstOf<MemberListWebView>();
    return view ? view->webAdapter() : nullptr;
}
QJsonObject browsers();
QJsonObject scrollBars(const QString &name);
QJsonObject players();
QJsonObject jsIn(const QString &part, const QString &script);
QJsonObject plainTexts(const QString &name);
QJsonObject strokes();

// The event loop's stalls: a precise 5 ms timer whose every tick records how late it came. Each
// read gives the window since the last one and begins the next.
QJsonObject stalls()
{
    constexpr qint64 kIntervalNs = 5000000;
    static std::vector<qint64> lateNs;
    static QElapsedTimer clock;
    static QTimer *probe = nullptr;
    if (!probe) {
        probe = new QTimer(QCoreApplication::instance());
        probe->setTimerType(Qt::PreciseTimer);
        probe->setInterval(int(kIntervalNs / 1000000));
        QObject::connect(probe, &QTimer::timeout, [] {
            const qint64 now = clock.nsecsElapsed();
            lateNs.push_back(std::max<qint64>(0, now - kIntervalNs));
            clock.start();
        });
        clock.start();
        probe->start();
        return answer(true, QJsonObject{{"ticks", 0}, {"p50", 0}, {"p99", 0}, {"max", 0}});
    }
    std::vector<qint64> window;
    window.swap(lateNs);
    std::sort(window.begin(), window.end());
    const auto at = [&](double share) {
        return window.empty() ? 0.0 : window[std::min(window.size() - 1, size_t(share * double(window.size())))] / 1e6;
    };
    return answer(true, QJsonObject{{"ticks", int(window.size())},
                                    {"p50", at(0.5)},
                                    {"p99", at(0.99)},
                                    {"max", window.empty() ? 0.0 : window.back() / 1e6}});
}

// When hands went up and down at the user states' listeners. Connected after the member list
// (made on entering the class), so a time is when the list has the hand.
QJsonObject handsSeen()
{
    static QJsonObject up;
    static QJsonObject down;
    static QHash<QString, bool> last;
    static bool listening = false;
    if (!listening) {
        listening = true;
        QObject::connect(UserManager::instance(), &UserManager::signal_userStateUpdated, [](const UserState *state) {
            if (!state)
                return;
            const bool hand = state->isHandUp();
            if (last.value(state->getId()) == hand)
                return;
            last.insert(state->getId(), hand);
            // CLOCK_MONOTONIC (libstdc++'s steady clock), comparable with other programs' times.
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            QJsonObject &seen = hand ? up : down;
            if (!seen.contains(state->getId()))
                seen.insert(state->getId(), double(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        });
    }
    const QJsonObject result{{"up", up}, {"down", down}};
    up = QJsonObject();
    down = QJsonObject();
    return answer(true, result);
}

QJsonObject run(const QString &line)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString command = words.value(0);
    if (command == QLatin1String("find") && words.size() == 2)
        return find(words.at(1));
    if (command == QLatin1String("seats"))
        return seats();
    if (command == QLatin1String("bars"))
        return bars();
    if (command == QLatin1String("js"))
        return js(line.mid(line.indexOf(QLatin1String("js")) + 3));
    if (command == QLatin1String("chat") && words.size() >= 2)
        return chat(line.mid(line.indexOf(QLatin1String("chat")) + 5));
    if (command == QLatin1String("chatjs"))
        return chatJs(line.mid(line.indexOf(QLatin1String("chatjs")) + 7));
    if (command == QLatin1String("newwhiteboard")) {
        emit NotificationCenter::instance()->signal_addWhiteBoard();
        return answer(true, QJsonValue());
    }
    if (command == QLatin1String("send") && words.size() >= 3) {
        const QString message = line.mid(line.indexOf(words.at(2), line.indexOf(words.at(1)) + words.at(1).size()));
        MsgChannelManager::instance()->sendByChannel(words.at(1), message, QString(), QStringLiteral("0"), false);
        return answer(MsgChannelManager::instance()->isLogin(), QJsonValue());
    }
    // An award as the teacher's client sends it on ("award_new"), from whoever runs this.
    if (command == QLatin1String("award") && words.size() >= 2) {
        const QString message = line.mid(line.indexOf(words.at(1), line.indexOf(QLatin1String("award")) + 5));
        const ClassEntry *entry = ClientContext::instance() ? ClientContext::instance()->getCurrentClass() : nullptr;
        if (!entry)
            return answer(false, QStringLiteral("no current class"));
        MsgChannelManager::instance()->sendClassReward(entry->getClassUniqueId(), message);
        return answer(MsgChannelManager::instance()->isLogin(), QJsonValue());
    }
    if (command == QLatin1String("textplaces") && words.size() == 2)
        return textPlaces(words.at(1));
    if (command == QLatin1String("texts") && words.size() == 2)
        return texts(words.at(1));
    if ((command == QLatin1String("talkswitch") && words.size() == 2) ||
        (command == QLatin1String("talk") && words.size() >= 2)) {
        MemberListWebAdapter *adapter = memberListAdapter();
        if (!adapter)
            return answer(false, QStringLiteral("no member list page"));
        if (command == QLatin1String("talkswitch"))
            adapter->enableStreamTalk(words.at(1) == QLatin1String("1"));
        else
            adapter->setAudioAndVideoAuth(line.mid(line.indexOf(words.at(1))));
        return answer(true, QJsonValue());
    }
    if (command == QLatin1String("browsers"))
        return browsers();
    if (command == QLatin1String("jsurl") && words.size() >= 3) {
        const int from = line.indexOf(words.at(1), line.indexOf(QLatin1String("jsurl")) + 5) + words.at(1).size() + 1;
        return jsIn(words.at(1), line.mid(from));
    }
    if (command == QLatin1String("timers"))
        return timers();
    if (command == QLatin1String("status")) {
        const ClassEntry *entry = ClientContext::instance() ? ClientContext::instance()->getCurrentClass() : nullptr;
        if (!entry)
            return answer(false, QStringLiteral("no current class"));
        return answer(true, QJsonObject{{"class", entry->getClassUniqueId()}, {"status", entry->getStatus()}});
    }
    if (command == QLatin1String("scrollbars") && words.size() == 2)
        return scrollBars(words.at(1));
    if (command == QLatin1String("players"))
        return players();
    if (command == QLatin1String("opennewdoc") && words.size() >= 4) {
        const int from = line.indexOf(words.at(3), line.indexOf(words.at(2), line.indexOf(words.at(1)) + words.at(1).size()) +
                                                       words.at(2).size());
        emit NotificationCenter::instance()->signal_openOnlineNewDoc(words.at(1), words.at(2), line.mid(from));
        return answer(true, QJsonValue());
    }
    if (command == QLatin1String("plaintexts") && words.size() == 2)
        return plainTexts(words.at(1));
    if (command == QLatin1String("stalls"))
        return stalls();
    if (command == QLatin1String("handsseen"))
        return handsSeen();
    if (command == QLatin1String("chatmuteall")) {
        ChatInputFrame *input = firstOf<ChatInputFrame>();
        return input ? answer(QMetaObject::invokeMethod(input, "slot_forbidden"), QJsonValue())
                     : answer(false, QStringLiteral("no chat box"));
    }
    if (command == QLatin1String("strokes"))
        return strokes();
    if (command == QLatin1String("chatbutton")) {
        emit NotificationCenter::instance()->signal_ChatBtnClicked();
        return answer(true, QJsonValue());
    }
    return answer(false, QStringLiteral("unknown command: ") + line.left(80));
}

void startControl()
{
    qortest::startControlChannel(run);
}

// Views of document pages carry the document's page bridge, which knows the document id.
QJsonObject browsers()
{
    QJsonArray rows;
    for (QWidget *widget : visibleWidgets(QStringLiteral("CefWebView"))) {
        auto *view = static_cast<CefWebView *>(widget);
        auto *bridge = qobject_cast<CefKVRDocJSSDK *>(view->apiAdapter());
        const QPoint origin = view->mapToGlobal(QPoint(0, 0));
        rows.append(QJsonObject{{"doc", bridge ? bridge->getDocId() : QString()},
                                {"url", view->url()},
                                {"x", origin.x()},
                                {"y", origin.y()},
                                {"w", view->width()},
                                {"h", view->height()}});
    }
    return answer(true, rows);
}

QJsonObject jsIn(const QString &part, const QString &script)
{
    for (QWidget *widget : visibleWidgets(QStringLiteral("CefWebView"))) {
        auto *view = static_cast<CefWebView *>(widget);
        if (view->url().contains(part))
            return answer(true, QJsonValue::fromVariant(view->eval(script)));
    }
    return answer(false, QStringLiteral("no visible browser at ") + part);
}

// Shown or not (a student's note board keeps its bar hidden): value and maximum of each.
QJsonObject scrollBars(const QString &name)
{
    QJsonArray rows;
    for (QWidget *widget : visibleWidgets(name)) {
        for (const QScrollBar *bar : widget->findChildren<QScrollBar *>()) {
            if (bar->orientation() == Qt::Vertical)
                rows.append(QJsonObject{{"value", bar->value()}, {"maximum", bar->maximum()}});
        }
    }
    return answer(true, rows);
}

QJsonObject players()
{
    QJsonArray rows;
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *player = qobject_cast<AVPlayerBaseView *>(widget);
        if (!player)
            continue;
        rows.append(QJsonObject{{"class", player->metaObject()->className()},
                                {"visible", player->isVisible()},
                                {"state", player->playerState()},
                                {"position", player->positionSeconds()},
                                {"rate", double(player->playbackRate())},
                                {"loaded", player->isLoaded()}});
    }
    return answer(true, rows);
}

QJsonObject plainTexts(const QString &name)
{
    QJsonArray rows;
    for (QWidget *widget : visibleWidgets(name)) {
        if (auto *edit = qobject_cast<QTextEdit *>(widget))
            rows.append(edit->toPlainText());
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
            rows.append(plain->toPlainText());
    }
    return answer(true, rows);
}


// Only the page already shown is read: the library makes a page it is asked for that it lacks.
QJsonObject strokes()
{
    for (QWidget *widget : visibleWidgets(QStringLiteral("WhiteBoardPanel"))) {
        auto *panel = qobject_cast<WhiteBoardPanel *>(widget);
        const QSharedPointer<VirovovuRoom> room = panel ? panel->virovovuRoom() : QSharedPointer<VirovovuRoom>();
        VirovovuContext *context = room ? room->contextByDocId(panel->currentDocId()) : nullptr;
        if (!context || !context->area() || panel->currentPage() < 0)
            continue;
        QByteArray page;
        {
            QDataStream out(&page, QIODevice::WriteOnly);
            context->area()->serializePage(&out, panel->currentPage());
        }
        return answer(true, QJsonObject{{"doc", panel->currentDocId()},
                                        {"page", panel->currentPage()},
                                        {"data", QString::fromLatin1(page.toBase64())}});
    }
    return answer(false, QStringLiteral("no whiteboard page shown"));
}

} // namespace

// Runs when the client's application object is made, before main() goes on.
Q_COREAPP_STARTUP_FUNCTION(startControl)
