#pragma once
// A class of a chosen mode with numeric users and scripted players to seat, and readers of where
// each seat sits and whom it shows.
#include "view/previewframe/tests/SeatFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "view/dialog/ConfirmDialog.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QApplication>
#include <QEventLoop>
#include <QMap>
#include <QTimer>
#include <memory>

namespace seatcontainertest {

// A player that remembers the media it was last asked to pull.
class CountingPlayer : public seattest::ScriptedPlayer
{
public:
    int requested = -1;
    int stops = 0;
    using ScriptedPlayer::ScriptedPlayer;
    void controlPlay(int media) override
    {
        requested = media;
        PlayerAdapter::controlPlay(media);
    }
    void stop() override { ++stops; }
};

// Seats may go to the primary view; the rest as the seat widgets' tests have it.
inline const char kContainerProfile[] = R"({
    "default": {"control": {"reward": "enabled"},
                "ui": {"preview": {"aspectRatio": "4:3", "primaryable": "true"},
                       "controlBar": {"buttons": ["authorizeAll", "rewardAll"]}}}
})";

class SeatContainerFixture : public seattest::SeatFixture
{
protected:
    const char *profile() const override { return kContainerProfile; }
    void TearDown() override
    {
        container.reset();
        players.clear();
        SeatFixture::TearDown();
    }
    User *person(const QString &id, const QString &type = QStringLiteral("student"))
    {
        return UserManager::instance()->addOrUpdateUser(id, QStringLiteral("User ") + id, type, QString(), QString());
    }
    // A student of the roster, in the order given.
    User *rosterStudent(const QString &id)
    {
        UserManager::instance()->addStudent(id, QStringLiteral("User ") + id, QString(), QString());
        return person(id);
    }
    CountingPlayer *playerOf(const QString &id)
    {
        auto &slot = players[id];
        if (!slot)
            slot = std::make_unique<CountingPlayer>(QStringLiteral("stream-") + id);
        return slot.get();
    }
    PreviewVideoHolder *seat(const QString &id, StreamType types = StreamTypeVideoAudio)
    {
        User *user = UserManager::instance()->getUserById(id);
        return container->addActorPreview(user, playerOf(id), VideoSourceRemotePlayer, types);
    }
    template <class Container> Container *make()
    {
        auto *made = new Container;
        container.reset(made);
        made->initLayout();
        made->resize(1280, 300);
        made->show();
        settle();
        return made;
    }
    // The containers lay their seats out and set their arrows from 1 ms single shots; a longer
    // one started after them fires after them, so each round ends once theirs have run.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
            QEventLoop round;
            QTimer::singleShot(2, &round, &QEventLoop::quit);
            round.exec();
        }
    }
    // Asks for a layout switch as the tool bar does; true when a dialog showed (it is declined).
    bool switchShowsADialog()
    {
        bool shown = false;
        answering(
            [&shown](ConfirmDialog *dialog) {
                shown = true;
                dialog->reject();
            },
            [] { emit NotificationCenter::instance()->signal_switchLayout(); });
        return shown;
    }
    // The user a seat frame shows, by the holder bound to it.
    QString userIn(const PreviewFrame *frame) const
    {
        for (PreviewVideoHolder *holder : container->holders())
            if (holder->previewFrame() == frame)
                return holder->actorId();
        return QString();
    }
    // The shown seats of the container from left to right (then top to bottom) with their users.
    QStringList shownLeftToRight() const
    {
        QList<PreviewFrame *> frames;
        for (PreviewFrame *frame : container->findChildren<PreviewFrame *>())
            if (frame->isVisibleTo(container.get()) && !userIn(frame).isEmpty())
                frames.append(frame);
        std::sort(frames.begin(), frames.end(), [](PreviewFrame *a, PreviewFrame *b) {
            const QPoint pa = a->mapToGlobal(QPoint(0, 0));
            const QPoint pb = b->mapToGlobal(QPoint(0, 0));
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        QStringList ids;
        for (PreviewFrame *frame : frames)
            ids << userIn(frame);
        return ids;
    }

    std::unique_ptr<ActorsPreviewFrame> container;
    std::map<QString, std::unique_ptr<CountingPlayer>> players;
};

} // namespace seatcontainertest
