#pragma once
// The three full-screen reward animations of a class board, one per animation id ("0", "1",
// "2"), made on the first reward with the main window as parent. The boards call:
//   play(ids, count, animationId, fullScreen)  for ClassReward::onRewardFired (teacher, fullScreen
//       false) and ImSession::signal_classRewardCountChanged (students and assistants, fullScreen
//       when the local user is among the rewarded);
//   disableAll()                               when the class is left.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class ClassRewardPlayer;
class QWidget;

class ClassRewardPlayers : public QObject
{
    Q_OBJECT
public:
    explicit ClassRewardPlayers(QObject *parent = nullptr);

    // The window the animations cover; the main window when unset.
    void setHost(QWidget *host) { host_ = host; }
    void play(const QList<QString> &targetIds, int count, const QString &animationId, bool fullScreen);
    void disableAll();
    // "1" the second, "2" the third, anything else the first.
    ClassRewardPlayer *playerFor(const QString &animationId) const;
    bool isMade() const { return players_[0] != nullptr; }

private:
    void make();

    QPointer<QWidget> host_;
    QPointer<ClassRewardPlayer> players_[3];
};
