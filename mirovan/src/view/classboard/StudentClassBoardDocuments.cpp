// The student board follows the teacher's documents: the adapters students open, the one shown
// in the slider frame, its page, scroll position and replayed clicks.
#include "view/classboard/StudentClassBoard.h"

#include "ClientContext.h"
#include "adapter/docadapter/SlideAdapter.h"
#include "controller/classcontroller/ClassController.h"
#include "docmanager/StudentDocFactory.h"
#include "logtext/LoggedMessage.h"
#include "modules/cef-web-adapter/StudentWebPPTAdapter.h"
#include "view/avplayer/AVPlayerBaseView.h"
#include "docmanager/media/AVDocAdapter.h"
#include "view/avplayer/AVPlayerFactory.h"
#include "Profile.h"
#include "controller/devicecontroller/DeviceController.h"
#include "modules/cef-web-adapter/CefWebPPTAdapter.h"
#include "modules/courswarejspenetrate/CourswareJsPenetrateImSession.h"
#include "view/previewframe/FloatPreviewAutoAdjustMgr.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "modules/note_board/StudentNoteBoardPanel.h"
#include "report/ReportFunctions.h"
#include "view/classboard/BoardContext.h"
#include "view/classboard/OnlineDocMouseEvent.h"
#include "view/virovovuviews/WhiteBoardPanel.h"
#include "virovovu/VirovovuRoom.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/previewframe/CoreVideoFrame.h"
#include "utils/json/Json.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <climits>

using boardcontext::classMode;
using boardcontext::context;
using boardcontext::currentUser;

namespace {

// Picks the document types that createDoc opens with the watermark in their address and with their
// page bar placed on the refresh frame.
bool isH5Type(uint type)
{
    return type == 5 || type == 13;
}

// Entries that are not strings are skipped, and a value that is not an array gives an empty list,
// so a command without backup addresses still opens its document.
QStringList textsOf(const QJsonValue &value)
{
    QStringList texts;
    for (const QJsonValue &item : value.toArray()) {
        if (item.isString())
            texts << item.toString();
    }
    return texts;
}

} // namespace

SlideAdapter *StudentClassBoard::currentDocument() const
{
    // The pointer is a QPointer: it turns null by itself once the adapter is destroyed, so callers
    // test for null instead of relying on a matching entry in documents_.
    return currentDoc_;
}

QObject *StudentClassBoard::currentDocAdapter()
{
    return currentDoc_;
}

QString StudentClassBoard::watermarkedAddress(const QString &address, const QString &watermark, int number)
{
    // Without a watermark the random number is left out too, and the address stays exactly as it
    // came.
    if (watermark.isEmpty())
        return address;
    // The address is kept as the teacher gave it (a page routed in its fragment reads the
    // mark there); only the mark is percent-encoded, so its text cannot change the rest.
    const QString separator = address.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?");
    // The four texts go in through one arg call, which fills all places in a single pass. Chained
    // calls would read a percent sequence in the address or in the encoded mark as a further
    // place. For example "page?id=1" with the mark "A B" and the number 7 becomes
    // "page?id=1&watermark=A%20B&randomTime=7".
    return QStringLiteral("%1%2watermark=%3&randomTime=%4")
        .arg(address, separator, QString::fromLatin1(QUrl::toPercentEncoding(watermark)),
             QString::number(number));
}

// Entry point for the teacher's document commands. A command has to pass the version, the sender
// and the target check, in that order, before it is dispatched by its "cmd" text. The handlers
// below do not check the sender again, so a new command belongs after these checks.
void StudentClassBoard::onRecivedOnlineDocCmd(const QString &msg, const QString &version, const QString &senderId)
{
    qDebug().noquote() << "StudentClassBoard::onRecivedOnlineDocCmd:" + loggedMessage(msg);
    if (version != QLatin1String("1.0")) {
        qDebug() << "--online document command protocal version not match";
        return;
    }
    // Text that does not parse gives an empty object. Its "cmd" is then empty, which matches no
    // branch below, so a broken message changes nothing.
    const QJsonObject command = QJsonDocument::fromJson(msg.toUtf8()).object();
    // Ids and names read as the peers' reader reads them: a number is its text, so a numeric
    // target or document id is neither lost nor taken for "everybody".
    const QHash<QString, QString> texts = Json(command).toStringHash();
    const QString cmd = texts.value(QStringLiteral("cmd"));
    // The courseware-authorised student's clicks go to the whole class, as the teacher's do.
    const UserState *senderState = UserManager::instance()->findUserState(senderId);
    // The exception is tied to the "mouseEvent" command: a student who may use the courseware can
    // send clicks, but his openDoc or gotoDocPage is still dropped as not coming from the teacher.
    const bool authorisedClick =
        cmd == QLatin1String("mouseEvent") && senderState && senderState->isCoursewareAuthorized();
    if (!isClassCommandSender(senderId) && !authorisedClick) {
        qWarning().noquote() << "StudentClassBoard::onRecivedOnlineDocCmd: not from the teacher, dropped: sender=" +
                                    loggedMessage(senderId);
        return;
    }
    const QString target = texts.value(QStringLiteral("targetUser"));
    const User *user = currentUser();
    // An empty or missing target means the whole class. A named target has to be this user, and
    // while no current user is known every targeted command is dropped.
    if (!target.isEmpty() && (!user || target != user->getId()))
        return;
    const QString docId = texts.value(QStringLiteral("docID"));
    // Going through QVariant accepts a number sent as text, so "12" reads as 12. A missing key
    // reads as 0, which the handlers have to expect as a value.
    const auto number = [&command](const char *key) { return command.value(QLatin1String(key)).toVariant().toInt(); };
    if (cmd == QLatin1String("openDoc")) {
        const uint type = uint(number("docType"));
        onOpenDoc(docId, type, texts.value(QStringLiteral("docUrl")), texts.value(QStringLiteral("docName")),
                  textsOf(command.value(QStringLiteral("backupUrls"))));
        // Looked up again after onOpenDoc, because that call may have just created the adapter. It
        // is null when creation failed, and the whiteboard then keeps its document. Media
        // documents are left out as they do not lie under the whiteboard.
        SlideAdapter *adapter = documents_.value(docId).data();
        if (adapter && !adapter->isMediaDoc()) {
            if (auto *panel = qobject_cast<WhiteBoardPanel *>(getWhiteBoardPanel()))
                panel->setCurrentDocOnRecvMsg(docId, -1);
        }
        reportChannelRecvKey(QStringLiteral("opendoc"), docId,
                             QStringLiteral("docid-%1,%2").arg(docId, QString::number(type)));
    } else if (cmd == QLatin1String("removeDoc")) {
        onRemoveDoc(docId);
    } else if (cmd == QLatin1String("gotoDocPage")) {
        onGotoDocPage(docId, number("pageIndex"), number("stepIndex"));
    } else if (cmd == QLatin1String("scrollPage")) {
        onScrollPage(docId, number("pageIndex"), command.value(QStringLiteral("rate")).toVariant().toDouble());
    } else if (cmd == QLatin1String("syncNoteMode")) {
        // The note handlers take the raw message and parse it themselves, so they get msg and not
        // the command object.
        handleSyncNoteModeCommand(msg);
    } else if (cmd == QLatin1String("syncNotePos")) {
        handleSyncNotePosCommand(msg);
    } else if (cmd == QLatin1String("updateAVDocControl") || cmd == QLatin1String("requestAVDocProgress")
               || cmd == QLatin1String("activateDoc")) {
        // The cast also covers an unknown document id: the lookup gives null, the cast keeps it
        // null, and the command is ignored.
        if (auto *media = qobject_cast<AVDocAdapter *>(documents_.value(docId).data()))
            media->applyCommand(cmd, command);
    } else if (cmd == QLatin1String("mouseEvent")) {
        onLineDocumentMouseEvent(number("type"), number("x"), number("y"), number("w"), number("h"),
                                 texts.value(QStringLiteral("uid")), texts.value(QStringLiteral("name")), false);
    } else if (cmd == QLatin1String("changePreviewToFloat") || cmd == QLatin1String("changeFloatToPreview") ||
               cmd == QLatin1String("floatPreviewGeometryChanged") || cmd == QLatin1String("floatPreviewLayoutMode")) {
        handleFloatCommand(command, cmd);
    } else if (cmd == QLatin1String("updateDocGeometry") || cmd == QLatin1String("docSendMessage")) {
        handleDocGeometryCommand(command, cmd);
    }
}

// Applies the four floating-seat commands. The layout mode and the geometry return early; what is
// left is a seat going to or coming from the stage, which may carry a mute state as well.
void StudentClassBoard::handleFloatCommand(const QJsonObject &command, const QString &cmd)
{
    const QString actor = command.value(QStringLiteral("actor")).toVariant().toString();
    const StreamType streamType = StreamType(command.value(QStringLiteral("st")).toVariant().toInt());
    const auto number = [&command](const char *key) { return command.value(QLatin1String(key)).toVariant().toInt(); };
    if (cmd == QLatin1String("floatPreviewLayoutMode")) {
        const bool automatic = number("mode") == 1;
        FloatPreviewAutoAdjustMgr::instance()->setModeFlag(automatic);
        // The seat list is used in automatic mode only; in manual mode the seats are placed one by
        // one by floatPreviewGeometryChanged.
        if (automatic)
            FloatPreviewAutoAdjustMgr::instance()->resetFloatSeatsInfo(
                command.value(QStringLiteral("seats")).toVariant().toString(), true);
        return;
    }
    if (cmd == QLatin1String("floatPreviewGeometryChanged")) {
        QSize reference = sliderFrame()->size();
        // In class mode 3 the seats are placed over the left three quarters of the core video
        // instead of the slider frame: a core video of 800 x 450 gives a reference of 600 x 450.
        if (classMode() == 3 && coreVideoFrame())
            reference = QSize(int(coreVideoFrame()->width() * 0.75), coreVideoFrame()->height());
        const bool wide = Profile::getValue(QStringLiteral("ui.preview.aspectRatio"), QStringLiteral("4:3")) ==
                          QLatin1String("16:9");
        const QRect rect = floatSeatRect(reference, number("cw"), number("ch"), number("x"), number("y"), number("w"), wide);
        // A teacher's reference below 1 ends here, and so does a seat whose width scales to 0,
        // since a rectangle with no width and no height is null as well.
        if (rect.isNull()) {
            qWarning().noquote() << QStringLiteral("StudentClassBoard::onRecivedOnlineDocCmd: unusable reference size "
                                                   "%1x%2 of floatPreviewGeometryChanged, ignored")
                                        .arg(number("cw"))
                                        .arg(number("ch"));
            return;
        }
        // While automatic adjustment is on, it decides where the seats go, and a single position
        // from the teacher would work against it.
        if (FloatPreviewAutoAdjustMgr::instance()->isAutoAdjustOn())
            return;
        onReceivedFloatPreviewGeometryChanged(actor, streamType, rect);
        return;
    }
    const bool toFloat = cmd == QLatin1String("changePreviewToFloat");
    // The stage list is updated before the seat itself is changed, for both directions.
    upplatform_->changUpPlatform(actor, toFloat);
    if (toFloat)
        onReceivedChangePreviewToFloat(actor, streamType);
    else
        onReceivedChangeFloatToPreview(actor, streamType);
    const QString mute = command.value(QStringLiteral("muteAudio")).toVariant().toString();
    // The mute state is optional. A JSON boolean and the texts "true" and "false" all end up as
    // the same two words; anything else, a missing key included, leaves the audio as it is.
    if (mute != QLatin1String("true") && mute != QLatin1String("false"))
        return;
    const bool muted = mute == QLatin1String("true");
    DeviceController *devices = classController() ? classController()->getDeviceController() : nullptr;
    if (!devices)
        return;
    const User *user = currentUser();
    // For the student's own seat the device controller is asked to mute or unmute. For somebody
    // else only the recorded mute state is updated, since his microphone is not on this machine.
    if (user && actor == user->getId())
        devices->muteAudio(muted, actor, true, false);
    else
        devices->updateAudioMuteState(actor, muted);
}

// Scales the teacher's seat to the local reference and derives the height from the scaled width,
// so the seat keeps its shape when the two references differ in aspect. With a reference of 800 x
// 600 and the teacher's 1600 x 1200, a seat at 400, 300 with width 320 lands at 200, 150 with
// width 160; it is 120 high at 4:3 and 90 high when wide.
QRect StudentClassBoard::floatSeatRect(const QSize &reference, int cw, int ch, int x, int y, int w, bool wide)
{
    // The teacher's reference size divides: below 1 it cannot place anything.
    if (cw < 1 || ch < 1)
        return QRect();
    // The peer's numbers are scaled in 64 bits and clamped: a large place or width must not
    // overflow the product.
    const auto scaled = [](int local, int value, int remote) {
        return int(qBound<qint64>(INT_MIN, qint64(local) * value / remote, INT_MAX));
    };
    const int width = scaled(reference.width(), w, cw);
    return QRect(scaled(reference.width(), x, cw), scaled(reference.height(), y, ch), width,
                 wide ? int(qint64(width) * 9 / 16) : int(width * 0.75));
}

// Handles two commands that share only the document id: docSendMessage hands a message to the
// shown web page, and updateDocGeometry places the window of a media document.
void StudentClassBoard::handleDocGeometryCommand(const QJsonObject &command, const QString &cmd)
{
    const QString docId = Json(command).getString(QStringLiteral("docID"));
    if (cmd == QLatin1String("docSendMessage")) {
        qDebug().noquote() << "StudentClassBoard::handleDocSendMessageCommand:" +
                                  loggedMessage(QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact)));
        const QJsonValue contentValue = command.value(QStringLiteral("content"));
        // The content may come as an object or as JSON text holding one. Both are brought to an
        // object here, and text that does not parse becomes an empty one, which the next check
        // rejects.
        const QJsonObject content = contentValue.isObject()
                                        ? contentValue.toObject()
                                        : QJsonDocument::fromJson(contentValue.toString().toUtf8()).object();
        if (docId.isEmpty() || !content.contains(QStringLiteral("msg")) || !content.contains(QStringLiteral("body")))
            return;
        const QJsonValue body = content.value(QStringLiteral("body"));
        // The page takes the body as text, so an object is written out as compact JSON while a
        // plain value is passed as its own text.
        const QString bodyText = body.isObject() ? QString::fromUtf8(QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact))
                                                 : body.toVariant().toString();
        // Only the document in the slider frame gets the message, and only if it is a web page
        // with the same id. A message for a document that is open but not shown is dropped.
        auto *page = qobject_cast<CefWebPPTAdapter *>(currentDoc_.data());
        if (page && page->docId() == docId)
            page->onDocSendMessage(content.value(QStringLiteral("msg")).toVariant().toString(), bodyText);
        return;
    }
    SlideAdapter *adapter = documents_.value(docId).data();
    if (!adapter)
        return;
    QWidget *view = adapter->widget();
    const int cw = command.value(QStringLiteral("cw")).toVariant().toInt();
    // Only an isolated document's window is placed: a view laid in the slider frame keeps its layout.
    if (!view || !adapter->isMediaDoc())
        return;
    // Only the video player toggles; the teacher's full-screen window keeps its own place.
    const bool fullScreen = command.value(QStringLiteral("fullScreen")).toVariant().toInt() == 1;
    // Full screen is set before the geometry is looked at. One command can therefore take the
    // player out of full screen and place its window right after.
    if (auto *player = qobject_cast<AVPlayerBaseView *>(view))
        player->setFullScreen(fullScreen);
    if (fullScreen)
        return;
    // The width divides in the scale below. It is tested only now because a full-screen command
    // needs no reference width.
    if (cw < 1) {
        qWarning().noquote() << QStringLiteral("StudentClassBoard::onRecivedOnlineDocCmd: unusable reference width %1 of "
                                               "updateDocGeometry, ignored")
                                    .arg(cw);
        return;
    }
    const auto number = [&command](const char *key) { return command.value(QLatin1String(key)).toVariant().toInt(); };
    // The width ratio serves both axes, which keeps the video's shape even if the two document
    // areas differ in aspect. With a slider frame 800 wide and a teacher's width of 1600 the scale
    // is 0.5, so x 300 becomes 150.
    const double scale = double(sliderFrame()->width()) / cw;
    // The teacher measures the place from his document area; ours is the slider frame the
    // adapter was made in.
    QPoint origin(int(number("x") * scale), int(number("y") * scale));
    // The scaled place is relative to the document area, while a window of its own is placed in
    // screen coordinates, so the area's screen position is added.
    if (QWidget *area = adapter->container())
        origin += area->mapToGlobal(QPoint(0, 0));
    // A player laid inside the main window rather than in a window of its own takes the place in
    // its parent's coordinates.
    if (!view->isWindow() && view->parentWidget())
        origin = view->parentWidget()->mapFromGlobal(origin);
    int w = number("w");
    int h = number("h");
    // A command with "fixed" set to 1 gives the size in pixels to be used as they are. Its
    // position is still scaled.
    if (number("fixed") != 1) {
        w = int(w * scale);
        h = int(h * scale);
    }
    view->setGeometry(origin.x(), origin.y(), w, h);
}

void StudentClassBoard::load_loadend()
{
    showShadowMask(false);
}

void StudentClassBoard::slot_btnRefresh()
{
    if (!currentDoc_)
        return;
    showShadowMask(true);
    SlideAdapter *adapter = documents_.value(currentDoc_->docId()).data();
    if (!adapter)
        return;
    // The reload comes first, then the teacher's last page and step, and the scroll position last,
    // because it belongs to that page. With no page known yet (lastPage_ at -1) there is nothing
    // to scroll.
    adapter->refresh();
    adapter->toPage(lastPage_, lastStep_);
    if (lastPage_ >= 0)
        adapter->scrollByRate(lastScrollRate_, lastPage_);
}

void StudentClassBoard::slot_jspenetratecmd(QString docid, int ipageid, int istepid, QString strcmd, QString strstudenid)
{
    qDebug().noquote() << QStringLiteral("StudentClassBoard::slot_jspenetratecmd:%1,%2,%3,%4,%5")
                              .arg(loggedMessage(docid), QString::number(ipageid), QString::number(istepid),
                                   loggedMessage(strcmd), loggedMessage(strstudenid));
    const UserState *state = UserManager::instance()->getCurrentUserState();
    // Commands raised by the student's own page leave this machine only while he is authorised for
    // the courseware and a session exists; otherwise they are dropped without a message.
    if (!state || !state->isCoursewareAuthorized() || !jsPenetrateSession())
        return;
    jsPenetrateSession()->sendJsPenetrateCmd(docid, ipageid, istepid, strcmd, strstudenid);
}

void StudentClassBoard::slot_receivejspenetratecmd(QString strdocid, int ipageid, int istepid, QString strcmd)
{
    qDebug().noquote() << QStringLiteral("StudentClassBoard::slot_receivejspenetratecmd:%1,%2,%3,%4")
                              .arg(loggedMessage(strdocid), QString::number(ipageid), QString::number(istepid),
                                   loggedMessage(strcmd));
    SlideAdapter *adapter = documents_.value(strdocid).data();
    if (!adapter)
        return;
    // The teacher's page command is applied to the page, as the teacher's board applies a student's.
    adapter->pageStepChanged(strcmd);
    if (auto *panel = qobject_cast<WhiteBoardPanel *>(getWhiteBoardPanel()))
        panel->showPage(strdocid, ipageid);
    // Remembered so that slot_btnRefresh brings a reloaded page back to this place, just as after
    // a gotoDocPage.
    lastPage_ = ipageid;
    lastStep_ = istepid;
}

void StudentClassBoard::clearIsolatedWindowDocs()
{
    qDebug() << "StudentClassBoard::clearIsolatedWindowDocs";
    // The ids are collected first and the documents removed afterwards, since taking entries out
    // of the map inside the first loop would invalidate its iterator.
    QStringList isolated;
    for (auto it = documents_.cbegin(); it != documents_.cend(); ++it) {
        if (it.value()->isMediaDoc()) {
            isolated << it.key();
            if (currentDoc_ == it.value().data())
                currentDoc_ = nullptr;
        }
    }
    for (const QString &id : qAsConst(isolated))
        documents_.take(id)->close();
}

// Opens or brings back a document. An id that is already open keeps its adapter, so a new address
// or name sent with it has no effect. A media document gets its own window beside the slide, while
// any other kind replaces the one in the slider frame. False means the adapter could not be
// created, and the shown document then stays.
bool StudentClassBoard::onOpenDoc(QString docID, uint type, QString url, QString name, QStringList backupUrls)
{
    qDebug().noquote() << QStringLiteral("DocProcessTag:StudentClassBoard::onOpenDoc(docID:%1,type:%2,url:%3, name:%4);")
                              .arg(loggedMessage(docID),
                                   QString::number(type),
                                   loggedMessage(url), loggedMessage(name));
    SlideAdapter *adapter = documents_.value(docID).data();
    if (!adapter)
        adapter = createDoc(docID, type, url, name, backupUrls);
    if (!adapter) {
        qCritical() << "DocProcessTag:opendoc-create-doc-failed";
        return false;
    }
    if (!adapter->isMediaDoc()) {
        // The slider frame has one layout, so the old document leaves before the new one is
        // attached. Opening the shown document again skips this step.
        if (currentDoc_ && currentDoc_ != adapter)
            detachAdapterFromSlide(currentDoc_);
        currentDoc_ = adapter;
        attachAdatperToSlide(adapter);
        unmaskContentFrame();
    } else {
        // One player window of a kind at a time: the first other one of this kind goes.
        for (auto it = documents_.cbegin(); it != documents_.cend(); ++it) {
            if (it.key() != docID && it.value()->getDocType() == int(type)) {
                // The other player is hidden and not closed: it stays in documents_ and can be
                // shown again by a later openDoc with its id.
                it.value()->hide();
                break;
            }
        }
    }
    adapter->show();
    if (adapter->isMediaDoc()) {
        MainWindow *window = MainWindow::instance();
        if (QWidget *view = adapter->widget())
            centerWidgetOnParent(view, window ? window->hostWidget() : this);
    }
    // Asked of the class's teacher, not the board's present-teacher id: while he is away that id
    // is empty, which would send the request to everybody.
    if (type != 10)
        adapter->requestSync(QString());
    // A minimised student gets the player windows back when the window is restored.
    const User *user = currentUser();
    // This has to follow the show call above, which would otherwise bring the player up over the
    // desktop while the main window is minimised.
    if (MainWindow::instance() && MainWindow::instance()->isMinimized() && !(user && user->isTeacher()) &&
        (type == 7 || type == 8))
        adapter->hide();
    if (type == 1 || type == 5) {
        if (slideRefreshFrame_)
            slideRefreshFrame_->show();
    } else if (type != 7 && type != 8) {
        hideClassToolPopups();
    }
    return true;
}

void StudentClassBoard::slot_gotoPage(QString strid, int pageIndex, int stepIndex)
{
    qDebug().noquote() << QStringLiteral("StudentClassBoard::slot_gotoPage: ignored, %1,%2,%3")
                              .arg(loggedMessage(strid), QString::number(pageIndex), QString::number(stepIndex));
}

// Creates the adapter, wires it and loads it, in that order: signals sent during loading already
// find their receivers, and the page bar has its parent. A document enters documents_ only when
// the factory made an adapter.
SlideAdapter *StudentClassBoard::createDoc(const QString &docID, uint type, const QString &url, const QString &name,
                                           const QStringList &backupUrls)
{
    qDebug().noquote() << QStringLiteral("StudentClassBoard::createDoc(docID:%1,type:%2,url:%3, name:%4);")
                              .arg(loggedMessage(docID),
                                   QString::number(type),
                                   loggedMessage(url), loggedMessage(name));
    SlideAdapter *adapter = StudentDocFactory::create(docID, int(type), sliderFrame(), AVPlayerFactory::shared());
    if (!adapter)
        return nullptr;
    QString address = url;
    if (isH5Type(type)) {
        QString watermark;
        int number = 0;
        // Without a context the watermark stays empty, and watermarkedAddress then returns the
        // address unchanged.
        if (context())
            context()->getWatermarkInfo(watermark, number);
        address = watermarkedAddress(url, watermark, number);
        // The courseware's own page bar rides on the refresh frame, a window over the slide.
        if (slideRefreshFrame_)
            adapter->setControlBarParent(slideRefreshFrame_);
    }
    connect(adapter, &SlideAdapter::signal_jsPenetrateCmd, this, &StudentClassBoard::slot_jspenetratecmd);
    if (auto *courseware = qobject_cast<StudentWebPPTAdapter *>(adapter))
        connect(courseware, &StudentWebPPTAdapter::signal_gotopage, this, &StudentClassBoard::slot_gotoPage);
    // The whiteboard follows the scrolling and the canvas area of a web page, so that the drawings
    // stay over the content they belong to.
    if (auto *page = qobject_cast<CefWebPPTAdapter *>(adapter)) {
        if (auto *panel = qobject_cast<WhiteBoardPanel *>(getWhiteBoardPanel())) {
            connect(page, &CefWebPPTAdapter::signal_updateVirovovuScrollOffset4Student, panel,
                    &WhiteBoardPanel::updateVirovovuScrollOffset);
            connect(page, &CefWebPPTAdapter::signal_updateVirovovuCanvasArea4Student, panel,
                    &WhiteBoardPanel::updateVirovovuCanvasArea);
        }
    }
    adapter->openPresentationWithBackups(address, backupUrls);
    adapter->setDocName(name);
    // The map owns the adapter from here on. Its deleter is deleteLater, so the object lives until
    // control is back in the event loop, and a document may be removed while one of its own
    // signals is still being handled.
    documents_.insert(docID, QSharedPointer<SlideAdapter>(adapter, &QObject::deleteLater));
    return adapter;
}

void StudentClassBoard::attachAdatperToSlide(SlideAdapter *adapter)
{
    qDebug().noquote() << "StudentClassBoard::attachAdatperToSlide::adapterID=" + loggedMessage(adapter->docId());
    if (adapter->isMediaDoc()) {
        qDebug() << "attachAdatperToSlide-isolated-return";
        return;
    }
    // Reopening the shown document attaches it a second time. The unique connection keeps one
    // click from being reported twice.
    connect(adapter, &SlideAdapter::signal_mouseClickedEvent, this, &StudentClassBoard::onSlideMouseMove,
            Qt::UniqueConnection);
    if (QWidget *view = adapter->widget()) {
        // Qt does not set a second layout on a widget that has one, so the old layout goes first.
        // Deleting a layout does not delete the views it held.
        delete sliderFrame()->layout();
        auto *layout = new QHBoxLayout(sliderFrame());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(view);
        view->show();
    }
    adapter->setAttached(true);
    adapter->onAttached(0);
}

// Undoes attachAdatperToSlide. Null is accepted because clearDocuments passes the current document
// without testing it, and a media document is left alone since it was never laid in the slider
// frame.
void StudentClassBoard::detachAdapterFromSlide(SlideAdapter *adapter)
{
    if (!adapter)
        return;
    qDebug().noquote() << "StudentClassBoard::detachAdapterFromSlide:adapterID=" + loggedMessage(adapter->docId());
    if (adapter->isMediaDoc())
        return;
    disconnect(adapter, &SlideAdapter::signal_mouseClickedEvent, this, &StudentClassBoard::onSlideMouseMove);
    adapter->hide();
    adapter->setAttached(false);
    if (QLayout *layout = sliderFrame()->layout()) {
        // The view is taken out and hidden but not destroyed; it remains with its adapter, which
        // can be attached again later.
        if (QWidget *view = adapter->widget()) {
            layout->removeWidget(view);
            view->hide();
        }
        delete layout;
    }
}

bool StudentClassBoard::onRemoveDoc(QString docID)
{
    // This copy keeps the adapter alive through the detaching, the closing and its removal from
    // the map, where the map's own reference goes.
    QSharedPointer<SlideAdapter> adapter = documents_.value(docID);
    if (!adapter)
        return false;
    if (currentDoc_ == adapter.data())
        currentDoc_ = nullptr;
    if (!adapter->isMediaDoc()) {
        detachAdapterFromSlide(adapter.data());
        if (auto *panel = qobject_cast<WhiteBoardPanel *>(getWhiteBoardPanel()))
            panel->removeVirovovuWithDocId(docID);
    }
    adapter->close();
    documents_.remove(docID);
    lastPage_ = -1;
    lastStep_ = -1;
    lastScrollRate_ = 0;
    hideClassToolPopups();
    return true;
}

// Turns the whiteboard and the document to the same page. The page is noted before the document is
// asked to turn, so a refresh goes to the teacher's page even when toPage reports a failure.
bool StudentClassBoard::onGotoDocPage(QString docID, int pageIndex, int stepIndex)
{
    SlideAdapter *adapter = documents_.value(docID).data();
    if (!adapter)
        return false;
    if (auto *panel = qobject_cast<WhiteBoardPanel *>(getWhiteBoardPanel()))
        panel->showPage(docID, pageIndex);
    lastPage_ = pageIndex;
    lastStep_ = stepIndex;
    return adapter->toPage(pageIndex, stepIndex);
}

bool StudentClassBoard::onScrollPage(QString docID, int pageIndex, double rate)
{
    SlideAdapter *adapter = documents_.value(docID).data();
    if (!adapter)
        return false;
    // Both values are kept because slot_btnRefresh needs the page to restore the scroll rate. The
    // step stays as the last page turn left it.
    lastScrollRate_ = rate;
    lastPage_ = pageIndex;
    return adapter->scrollByRate(rate, pageIndex);
}

void StudentClassBoard::onLineDocumentMouseEvent(int type, int x, int y, int width, int height, QString uid,
                                                 QString name, bool isself)
{
    if (!currentDoc_)
        return;
    // The click the replay causes is the teacher's, not ours: it is not sent back.
    replayingMouseEvent_ = true;
    currentDoc_->simulatedMouseEvent(uid, name, type, x, y, width, height, isself);
    replayingMouseEvent_ = false;
}

// Sends the student's own click on the slide to the class. It needs a courseware authorisation and
// a controller that allows document syncing, and it stops clicks reported while
// onLineDocumentMouseEvent is replaying one, which would otherwise echo between the boards.
void StudentClassBoard::onSlideMouseMove(int type, QPoint point, QSize rect)
{
    const UserState *state = UserManager::instance()->getCurrentUserState();
    ClassController *controller = classController();
    if (replayingMouseEvent_ || !state || !state->isCoursewareAuthorized() || !controller || !controller->canSyncDocs())
        return;
    onlinedoc::sendMouseEvent(type, point, rect);
}

void StudentClassBoard::clearDocuments()
{
    // The shown document leaves the slider frame while its adapter still exists; after that all
    // adapters are closed and the map lets go of them.
    detachAdapterFromSlide(currentDoc_);
    currentDoc_ = nullptr;
    for (const QSharedPointer<SlideAdapter> &adapter : qAsConst(documents_))
        adapter->close();
    documents_.clear();
    lastPage_ = -1;
    lastStep_ = -1;
    lastScrollRate_ = 0;
}

// Fits the note board into the given place by shortening one side. For a teacher's panel of 300 x
// 645 the drawing area is 300 x 600, an aspect of 0.5. A place of 200 x 645 is narrower, so the
// width stays and the height becomes 200 / 0.5 + 45 = 445. A place of 400 x 645 is wider, so the
// height stays and the width becomes 300. Sizes without a drawing area return the place unchanged.
QSize StudentClassBoard::noteBoardFit(int width, int height, int pw, int ph)
{
    // Both panels keep a 45-pixel header; the drawing areas share the teacher's aspect.
    if (height <= 45 || ph <= 45 || pw < 1)
        return QSize(width, height);
    const float teacher = float(pw) / float(ph - 45);
    const float own = float(width) / float(height - 45);
    if (own <= teacher)
        return QSize(width, int(width / teacher + 45));
    return QSize(int((height - 45) * teacher), height);
}

void StudentClassBoard::handleSyncNoteModeCommand(const QString &text)
{
    // The first syncNoteMode command creates the note panel; later ones reuse it.
    NoteBoardPanel *panel = noteBoardPanel() ? noteBoardPanel() : createNoteBoardPanel(new StudentNoteBoardPanel(this));
    qDebug().noquote() << "note mode msg " + loggedMessage(text);
    const QJsonObject command = QJsonDocument::fromJson(text.toUtf8()).object();
    const auto number = [&command](const char *key) { return command.value(QLatin1String(key)).toVariant().toInt(); };
    const int mode = number("mode");
    const QString docId = command.value(QStringLiteral("docID")).toString();
    const int pw = number("pw");
    const int ph = number("ph");
    const int pcw = number("pcw");
    const int pch = number("pch");
    // The teacher's panel must have a drawing area below its 45-pixel header.
    if (pw < 1 || ph < 46) {
        qWarning().noquote() << QStringLiteral("StudentClassBoard::handleSyncNoteModeCommand: unusable note size %1x%2, ignored")
                                    .arg(pw)
                                    .arg(ph);
        return;
    }
    auto *studentPanel = qobject_cast<StudentNoteBoardPanel *>(panel);
    // The current size is the starting point, so a command that brings no new canvas still updates
    // the document and the scale with the size the panel has.
    int w = panel ? panel->width() : 0;
    int h = panel ? panel->height() : 0;
    // The panel is laid out again only for another canvas of the teacher's.
    if (pcw != noteCanvasWidth_ && pch != noteCanvasHeight_) {
        noteCanvasWidth_ = pcw;
        noteCanvasHeight_ = pch;
        const QWidget *tools = virovovuFrame();
        // What is left of the board's width after the tool bar's width on both sides, the chat
        // button and fixed gaps of 20 and 40 pixels. The note board gets at most a third of it:
        // 1200 wide with tools of 50 and a button of 40 leaves 1000, so 333 pixels.
        const int avail = width() - 2 * (tools ? tools->width() : 0) - 20 - (chatButton_ ? chatButton_->width() : 0) - 40;
        const QSize fit = noteBoardFit(avail / 3, sliderFrame()->height(), pw, ph);
        w = fit.width();
        h = fit.height();
    }
    // A panel with no drawing area below its header (not laid out yet) would get a scale of 0 or
    // less: its document and size stay until a canvas change lays it out.
    if (studentPanel && virovovuRoom() && h > 45) {
        virovovuRoom()->closeContextByDocId(docId);
        studentPanel->setCurrentDoc(docId, 1);
        // The ratio of the two drawing heights turns the teacher's canvas and scroll offsets into
        // local ones. A panel 345 high against the teacher's 645 gives 300 / 600 = 0.5, and his
        // canvas height of 2000 becomes 1000.
        const float scale = float(h - 45) / float(ph - 45);
        studentPanel->setScrollScale(scale);
        studentPanel->setPanelSize(h, w, w, int(pch * scale));
    }
    // The mode is applied even when the panel was not laid out above. A mode other than 1 and 2
    // leaves the areas as they are.
    if (mode == 1)
        showCourseArea();
    else if (mode == 2)
        showCourseAreaAndNoteArea();
}

void StudentClassBoard::showCourseArea()
{
    // The base class rearranges the areas first; the core video's window and the whiteboard are
    // then sized from the result, so calling them earlier would use the old layout.
    ClassBoard::showCourseArea();
    if (auto *core = qobject_cast<CoreVideoFrame *>(coreVideoFrame()))
        core->updateWindowGeometry();
    resizeWhiteboard();
}

void StudentClassBoard::showCourseAreaAndNoteArea()
{
    // The same order as in showCourseArea: the new layout first, then the two that follow it.
    ClassBoard::showCourseAreaAndNoteArea();
    if (auto *core = qobject_cast<CoreVideoFrame *>(coreVideoFrame()))
        core->updateWindowGeometry();
    resizeWhiteboard();
}

void StudentClassBoard::handleSyncNotePosCommand(const QString &text)
{
    NoteBoardPanel *panel = noteBoardPanel();
    // A scroll command does not create the panel. One that arrives before the first syncNoteMode
    // is dropped, because no document and no scale have been set yet.
    if (!panel) {
        qWarning() << "no note board panel";
        return;
    }
    const QJsonObject command = QJsonDocument::fromJson(text.toUtf8()).object();
    // The offsets are passed on in the teacher's own units; the scale for them was given to the
    // panel by handleSyncNoteModeCommand.
    panel->setScrollPosition(command.value(QStringLiteral("scroll_x_offset")).toVariant().toInt(),
                             command.value(QStringLiteral("scroll_y_offset")).toVariant().toInt());
}
