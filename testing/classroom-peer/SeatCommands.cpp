// The peer's seat commands: a member's seat as the class page builds it (holder, full control
// bar, status bar, the reduced bar with the reward count), its bar's buttons clicked and what it
// shows read back.
//   seat USER               a seat of USER (again: a new seat, which asks for the reward count)
//   seat-click USER NAME    clicks the seat bar's button NAME
//   seat-state USER         {"user":ID,"mic":"open"|"closed","authorized":bool,"stars":N,
//                            "count":TEXT} (stars of the user's state, count shown on the seat)
//   own-state               {"authorized":bool,"stars":N} of this client's own user
// Events: own-authorized 1|0 (a whiteboard grant of this client's user as received).
#include "ClassroomPeer.h"

#include "model/UserManager.h"
#include "model/UserState.h"
#include "view/MainWindowPreviewFrame.h"
#include "view/previewframe/PreviewStatusBar.h"
#include "view/previewframe/RyPreviewControlBar.h"
#include "view/previewframe/SimplePreviewControlBar.h"
#include "view/previewframe/VideoForegroundFrame.h"
#include "view/previewframe/VideoHolder.h"

#include "ClientContext.h"
#include "model/User.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <memory>

namespace {

struct Seat
{
    std::unique_ptr<MainWindowPreviewFrame> widget;
    std::unique_ptr<PreviewVideoHolder> holder;
    RyPreviewControlBar *bar = nullptr; // child of the seat's overlay
    SimplePreviewControlBar *nameBar = nullptr; // likewise
};

QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

void ClassroomPeer::addSeatCommands()
{
    auto seats = std::make_shared<QHash<QString, std::shared_ptr<Seat>>>();
    addCommand(QStringLiteral("seat"), [this, seats](const QString &id) {
        User *user = UserManager::instance()->getUserById(id);
        if (!user)
            return fail(QStringLiteral("unknown member ") + id);
        auto seat = std::make_shared<Seat>();
        seat->widget = std::make_unique<MainWindowPreviewFrame>(nullptr, false, false);
        seat->widget->resize(240, 180);
        seat->holder = std::make_unique<PreviewVideoHolder>(user, VideoSourceRemotePlayer, nullptr, seat->widget.get(),
                                                            StreamTypeVideoAudio, true);
        seat->bar = new RyPreviewControlBar(seat->widget->foregroundFrame(), seat->holder.get());
        seat->bar->setupUi();
        seat->nameBar = new SimplePreviewControlBar(seat->widget->foregroundFrame(), seat->holder.get());
        seat->nameBar->setupUi();
        auto *status = new RyPreviewStatusBar(seat->widget->foregroundFrame(), seat->holder.get());
        status->setup();
        // As the seat containers do: the bar follows the member's grant as acknowledged.
        UserState *state = UserManager::instance()->getOrCreateUserState(id);
        RyPreviewControlBar *bar = seat->bar;
        connect(state, &UserState::signal_userAuthorized, bar, [bar, state] { bar->updateUserState(state); });
        seat->widget->show();
        seat->holder->render();
        seats->insert(id, seat);
        ok();
    });
    addCommand(QStringLiteral("seat-click"), [this, seats](const QString &arguments) {
        const QStringList parts = arguments.split(QLatin1Char(' '));
        const std::shared_ptr<Seat> seat = parts.size() == 2 ? seats->value(parts.at(0)) : nullptr;
        if (!seat)
            return fail(QStringLiteral("seat-click USER NAME"));
        auto *button = seat->bar->findChild<QPushButton *>(parts.at(1));
        if (!button)
            return fail(QStringLiteral("no button ") + parts.at(1));
        button->click();
        ok();
    });
    addCommand(QStringLiteral("seat-state"), [this, seats](const QString &id) {
        const std::shared_ptr<Seat> seat = seats->value(id);
        if (!seat)
            return fail(QStringLiteral("no seat ") + id);
        const UserState *state = UserManager::instance()->findUserState(id);
        const bool micOpen = seat->holder->audioDeviceStatus() == StreamDeviceStatusNormal;
        ok(json({{"user", seat->holder->actorId()},
                 {"mic", micOpen ? "open" : "closed"},
                 {"authorized", seat->bar->isAuthorizedFlag()},
                 {"stars", state ? state->getStarCount() : 0},
                 {"count", seat->nameBar->findChild<QLabel *>(QStringLiteral("rewardedCountLabel"))->text()}}));
    });
    addCommand(QStringLiteral("own-state"), [this](const QString &) {
        const User *self = ClientContext::instance()->getCurrentUser();
        const UserState *state = self ? UserManager::instance()->findUserState(self->getId()) : nullptr;
        ok(json({{"authorized", state && state->isAuthorized()}, {"stars", state ? state->getStarCount() : 0}}));
    });
    const User *self = ClientContext::instance()->getCurrentUser();
    if (UserState *own = self ? UserManager::instance()->getOrCreateUserState(self->getId()) : nullptr)
        connect(own, &UserState::signal_userAuthorized, this,
                [this](const QString &, bool authorized) { event(QStringLiteral("own-authorized"), authorized ? "1" : "0"); });
}
