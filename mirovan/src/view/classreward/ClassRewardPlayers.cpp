/*
 * Creates the three reward players on the first reward and routes each reward to one of them by
 * animation id, enabling that player just before queueing, since a disabled player drops what it
 * is given.
 */
#include "view/classreward/ClassRewardPlayers.h"

#include "view/MainWindow.h"
#include "view/classreward/ClassRewardPlayer.h"

ClassRewardPlayers::ClassRewardPlayers(QObject *parent) : QObject(parent) { }

void ClassRewardPlayers::make()
{
    static const char *const files[3] = {":/gif/images/class_reward.pnga", ":/gif/images/class_reward_2.pnga",
                                         ":/gif/images/class_reward_3.pnga"};
    QWidget *host = host_ ? host_.data() : MainWindow::instance();
    for (int i = 0; i < 3; ++i) {
        // The slots are QPointers, which turn null when the host window deletes its child players,
        // so a later call rebuilds just the empty slots.
        if (!players_[i])
            players_[i] = new ClassRewardPlayer(QLatin1String(files[i]), host);
    }
}

ClassRewardPlayer *ClassRewardPlayers::playerFor(const QString &animationId) const
{
    if (animationId == QLatin1String("1"))
        return players_[1];
    if (animationId == QLatin1String("2"))
        return players_[2];
    return players_[0];
}

void ClassRewardPlayers::play(const QList<QString> &targetIds, int count, const QString &animationId, bool fullScreen)
{
    make();
    ClassRewardPlayer *player = playerFor(animationId);
    if (!player)
        return;
    player->setPlayEnabled(true);
    player->playReward(targetIds, count, fullScreen);
}

void ClassRewardPlayers::disableAll()
{
    for (const QPointer<ClassRewardPlayer> &player : players_) {
        // Before the first reward the slots are null, and leaving the class then does nothing.
        if (player)
            player->setPlayEnabled(false);
    }
}
