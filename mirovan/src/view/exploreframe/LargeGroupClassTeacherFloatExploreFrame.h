#pragma once
// The teacher's floating tool bar of a large group class: the listed class tools, the roll call,
// the tool case and the group management button, which opens the group page where the teacher
// groups students and puts groups on stage.
#include "view/exploreframe/FloatExploreFrame.h"

#include <QPointer>

class WebUIDialog;

class LargeGroupClassTeacherFloatExploreFrame : public FloatExploreFrame
{
    Q_OBJECT
public:
    explicit LargeGroupClassTeacherFloatExploreFrame(QWidget *parent);

    // The group page or hands-up page opened last, while it is open.
    WebUIDialog *webPage() const;
    // The group management page's address for the current class and user.
    static QString groupPageUrl();
    static QString handsUpPageUrl();

    virtual void updateMuteAllAudioButton();

public slots:
    void classStatusUpdated(const ClassEntry *classEntry) override;
    void classEnd(const ClassEntry *classEntry) override;
    void onGroupManager();
    void onHandsUpManager();

protected:
    QFrame *setupControlBar() override;

private:
    void openPage(const QString &url, const QRect &geometry);

    QPointer<WebUIDialog> m_webPage;
};
