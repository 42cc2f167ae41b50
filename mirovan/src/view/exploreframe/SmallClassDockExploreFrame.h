#pragma once
// The tool bar of one-to-many and small classes: a slim strip of the teacher's tool buttons
// docked at the right edge of the class board, 44 pixels of icons that slide out to the left to
// show their texts while the pointer is over them. Adds the note board, the student groups, the
// save-blackboard and the small-class tool case to the floating tool bar, and hides itself when
// the class ends.
#include "view/studentgroup/StudentGroupDialog.h"
#include "view/exploreframe/FloatExploreFrame.h"

#include <QPointer>

class QLabel;
class QPropertyAnimation;
class SmallClassDockExploreFrameButton;

class SmallClassDockExploreFrame : public FloatExploreFrame
{
    Q_OBJECT
public:
    static constexpr int collapsedWidth = 44;
    static constexpr int slideMs = 200;

    explicit SmallClassDockExploreFrame(QWidget *parent);
    ~SmallClassDockExploreFrame() override;

    void setup() override;
    int dockedWidth() const override { return collapsedWidth; }

    // The widths of the language.
    static int frameWidth();
    static int textWidth();
    static int expandedThreshold();

    QPropertyAnimation *expandAnimation() const { return m_expandAnimation; }
    StudentGroupDialog *studentGroupDialog() const { return m_studentGroupDialog; }

protected slots:
    void classStatusUpdated(const ClassEntry *classEntry) override;
    void slot_toolCaseHidden();
    void slot_saveBoardHidden();

private slots:
    void slot_clickToolCaseBtn();
    void slot_saveBlackBoardClicked();

public slots:
    // Public for the strip's hover signals; declared here to keep the slots' order.
    void slot_expendBar();
    void slot_collapseBar();

private slots:
    void slot_openNoteBoard();
    void slot_studentGroupBtnClicked();
    void slot_expendBarFinished();

protected:
    QFrame *setupControlBar() override;

private:
    SmallClassDockExploreFrameButton *createDockButton(const QString &objectName, const QString &iconName,
                                                       const QString &textKey, bool checkable);
    SmallClassDockExploreFrameButton *dockButton(const QString &objectName) const;
    void setSeparatorWidth(int width);

    QPropertyAnimation *m_expandAnimation = nullptr;
    QPointer<StudentGroupDialog> m_studentGroupDialog;
};
