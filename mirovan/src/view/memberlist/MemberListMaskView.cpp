/*
 * Shows an animated picture with one line of text below it, both centred, and changes the text by
 * settings key. setShown may come before setupUi: the key is stored then, and setupUi looks it up
 * when it creates the label.
 */
#include "view/memberlist/MemberListMaskView.h"

#include "utils/uisettings/UISettings.h"
#include "view/common/widgets/LoopMovie.h"

#include <QLabel>
#include <QVBoxLayout>

MemberListMaskView::MemberListMaskView(QWidget *parent) : QFrame(parent) {}

void MemberListMaskView::setupUi()
{
    // The label doubles as the mark that the layout exists, so a second call adds no second
    // picture.
    if (m_textLabel)
        return;
    setStyleSheet(QStringLiteral("MemberListMaskView{background:%1;}").arg(QStringLiteral("rgba(255, 255, 255 ,178)")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    auto *picture = new QLabel(this);
    auto *movie = new LoopMovie(picture);
    movie->setFileName(QStringLiteral(":/icon/images/merberlist_disconnectmask.gif"));
    picture->setMovie(movie);
    movie->start();
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    layout->addSpacing(10 * m_unit);
    m_textLabel = new QLabel(UISettings::instance()->getString(m_textKey), this);
    layout->addWidget(m_textLabel, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

void MemberListMaskView::setShown(bool show, const QString &textKey)
{
    setVisible(show);
    if (!textKey.isEmpty())
        m_textKey = textKey;
    if (m_textLabel)
        m_textLabel->setText(UISettings::instance()->getString(m_textKey));
}

QString MemberListMaskView::text() const
{
    // Empty until setupUi has created the label.
    return m_textLabel ? m_textLabel->text() : QString();
}
