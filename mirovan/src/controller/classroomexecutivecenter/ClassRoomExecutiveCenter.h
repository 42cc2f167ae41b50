#pragma once
// The one entry point of the teacher's class-wide buttons: mute all microphones, authorise all
// students, reward all students. It checks the class state and the limits first and tells the
// teacher, by UI text key, why an action is refused.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>

class QWidget;

class ClassRoomExecutiveCenter : public QObject
{
    Q_OBJECT
public:
    // What the center shows its tips over and makes the reward pop-up for. The center stands
    // below the views and knows none of them: the main window hands these down and owns them.
    class Views : public QObject
    {
    public:
        using QObject::QObject;
        // The window the tips are centred on and the pop-up belongs to.
        virtual QWidget *tipWindow() const = 0;
        // A new reward pop-up, a child of that window, its interface built.
        virtual QWidget *createRewardPopup() const = 0;
    };

    // Created on first use, deleted at process exit. Main thread only.
    static ClassRoomExecutiveCenter *instance();
    void setViews(Views *views) { m_views = views; }

    // Both end with their signal on every path, refusals included.
    void toggleMuteAll();
    void toggleAuthorizeAll(bool authorize);
    // Opens the reward pop-up next to the anchor; position 0 to 7 goes round the anchor from
    // left-centred to left-above, any other value puts it centred below.
    void showRewardAll(QWidget *anchor, int position);

    // The pop-up's top-left corner for an anchor at anchorTopLeft (global coordinates).
    static QPoint rewardPopupPosition(const QPoint &anchorTopLeft, const QSize &anchorSize, const QSize &popupSize,
                                      int position);

signals:
    void signal_toggleMuteAllAudioEnd();
    void signal_toggleAuthorizeAllEnd();

private:
    ClassRoomExecutiveCenter() = default;
    QWidget *tipWindow() const;

    QPointer<Views> m_views;
    // Made once, a child of the main window; null again once it is destroyed.
    QPointer<QWidget> m_rewardPopup;
};
