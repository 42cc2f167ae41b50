/*
 * Lays out a caption button with a small dot at its upper right, both centred in the frame, and
 * passes a click on as a signal. The constructor leaves the frame empty; until setup has run, the
 * setters for text and dot do nothing and setSelected changes only the flag. A click alters
 * neither look nor flag; that is left to setSelected.
 */
#include "view/memberlist/TabBtnMemberListView.h"

#include "utils/uisettings/UISettings.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

TabBtnMemberListView::TabBtnMemberListView(QWidget *parent) : QFrame(parent) {}

void TabBtnMemberListView::setup()
{
    // The button marks the content as built: a second run would add another button and dot to the
    // frame.
    if (m_button)
        return;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("lg_cls_exp_frm_member_tab"));
    m_button->setText(UISettings::instance()->getString(QStringLiteral("memberListTitleTab")).replace(QStringLiteral("%1"), QStringLiteral("0")));
    m_button->setStyleSheet(QStringLiteral("QPushButton {color:#ffffff};"));
    m_button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    connect(m_button, &QPushButton::clicked, this, &TabBtnMemberListView::slotButtonClicked);
    row->addWidget(m_button);
    row->addSpacing(3 * m_unit);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Stretch 1 above and 2 below keeps the dot in the upper part: of 30 spare pixels, 10 go above
    // it and 20 below.
    column->addStretch(1);
    column->addSpacing(2 * m_unit);
    m_redDot = new QLabel(this);
    m_redDot->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_redDot->setFixedSize(6 * m_unit, 6 * m_unit);
    m_redDot->setObjectName(QStringLiteral("tab_memberlist_red_dot"));
    m_redDot->setStyleSheet(QStringLiteral("QLabel#tab_memberlist_red_dot{border-image: url(:/icon/images/red_dot.png);}"));
    m_redDot->hide();
    column->addWidget(m_redDot);
    column->addStretch(2);
    row->addLayout(column);
    row->addStretch(1);
    // Matches the white style given above; a selection made before setup is dropped here.
    m_selected = false;
}

void TabBtnMemberListView::slotButtonClicked(bool)
{
    emit sigMemberlistTabClicked(true);
}

void TabBtnMemberListView::setText(const QString &text)
{
    if (m_button)
        m_button->setText(text);
}

void TabBtnMemberListView::setSelected(bool selected)
{
    if (m_button)
        m_button->setStyleSheet(selected ? QStringLiteral("QPushButton {color:rgba(82,128,251,255)};")
                                         : QStringLiteral("QPushButton {color:#ffffff};"));
    m_selected = selected;
}

void TabBtnMemberListView::setRedDotVisible(bool visible)
{
    if (m_redDot)
        m_redDot->setVisible(visible);
}
