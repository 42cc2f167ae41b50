// The replay of an ended class on the teacher's board: a large class recorded as one 16:9
// picture shows it centred, with the teacher's column on its right quarter.
#include "view/classboard/TeacherClassBoard.h"

#include "model/ClassEntry.h"
#include "model/User.h"
#include "view/classboard/BoardContext.h"
#include "view/common/ToastTipManager.h"
#include "view/exploreframe/ExploreFrame.h"
#include "view/replayer/Replayer.h"

#include <QLabel>
#include <QLayout>

using boardcontext::classMode;
using boardcontext::currentUser;

QRect TeacherClassBoard::largeClassReplayGeometry(const QSize &board)
{
    int h = board.height() - board.height() % 9;
    while (h > 0 && (h / 9) * 16 > board.width())
        h -= 9;
    const int w = (h / 9) * 16;
    return QRect((board.width() - w) / 2, (board.height() - h) / 2, w, h);
}

void TeacherClassBoard::resizeReplayFrame()
{
    QWidget *replay = replayer();
    if (!replay)
        return;
    const ClassEntry *entry = currentClass();
    if (classMode() != 3 || !entry || entry->getRecordMode() != 4) {
        ClassBoard::resizeReplayFrame();
        if (coreVideoFrame())
            coreVideoFrame()->hide();
        return;
    }
    replay->setGeometry(largeClassReplayGeometry(size()));
    if (ExploreFrame *explore = exploreFrame()) {
        const int total = replay->width();
        const int left = int(total * 0.75);
        const int column = int(total - total * 0.75);
        // The base board gives the explore frame back before it deletes the replay.
        QWidget *inner = replayer()->maskFrame() ? replayer()->maskFrame() : replay;
        if (explore->parentWidget() != inner)
            explore->setParent(inner);
        explore->setGeometry(left, 0, column, replay->height());
        explore->setFixedWidth(column);
        explore->show();
        if (replay->layout())
            replay->layout()->setContentsMargins(0, 0, column, 0);
        // Beside the explore frame in its window: the mask window would cover it in the replay's.
        auto *name = inner->findChild<QLabel *>(QStringLiteral("largeClassTeacherNameLabel"));
        if (!name) {
            name = new QLabel(inner);
            name->setObjectName(QStringLiteral("largeClassTeacherNameLabel"));
            name->setAlignment(Qt::AlignLeft);
            name->setStyleSheet(QStringLiteral("background:transparent; color: white;"));
        }
        name->setGeometry(left + 10, int(column * 0.75) - 30, column - 20, 20);
        if (const User *user = currentUser())
            name->setText(user->getName());
        name->show();
        name->raise();
        ToastTipManager::instance()->setHorizontalOffset(-column / 2);
    }
    if (sliderFrame())
        sliderFrame()->hide();
    if (coreVideoFrame())
        coreVideoFrame()->hide();
    if (QWidget *panel = getWhiteBoardPanel())
        panel->hide();
}

