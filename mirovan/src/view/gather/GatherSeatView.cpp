/*
 * Draws one seat tile, with the picture centred by a layout and the name label placed by hand over
 * the bottom left corner. setupUi creates the children and has to run once before a name can be
 * seen; setName then changes the text and shows or hides the label.
 */
#include "view/gather/GatherSeatView.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

GatherSeatView::GatherSeatView(QWidget *parent) : QFrame(parent) { }

void GatherSeatView::setupUi(int width, int height, int iconSize)
{
    setObjectName(QStringLiteral("GatherSeatView"));
    setFixedSize(width, height);
    // This rule has no object name, so it also reaches the child labels, QLabel being a QFrame.
    // Both therefore set a transparent background of their own.
    setStyleSheet(QStringLiteral("QFrame{background-color: rgba(15,15,20,204);}"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("posframeicon"));
    icon->setFixedSize(iconSize, iconSize);
    icon->setStyleSheet(QStringLiteral("QLabel {image: url(':/bkg/images/%1'); background-color:transparent; "
                                       "border:none;}QLabel { background-position:center; width: %2px; height:%3px;}")
                            .arg(QStringLiteral("bg_large_class_seat.png"))
                            .arg(iconSize)
                            .arg(iconSize));
    layout->addWidget(icon, 0, Qt::AlignCenter);
    nameLabel_ = new QLabel(this);
    nameLabel_->setObjectName(QStringLiteral("mNameLabel"));
    // Not added to the layout, so it can overlap the picture; placeName positions it.
    nameLabel_->setFixedSize(width - 5, 30);
    nameLabel_->setStyleSheet(QStringLiteral("#mNameLabel{background-color: transparent;color:#ffffff;font-size:14px}"));
    nameLabel_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    if (!name_.isEmpty())
        nameLabel_->setText(nameLabel_->fontMetrics().elidedText(name_, Qt::ElideRight, nameLabel_->width()));
    nameLabel_->hide();
    placeName();
}

// Keeps the full name, so name() returns it even when the label shows an elided one. Before
// setupUi the name is only stored.
void GatherSeatView::setName(const QString &name)
{
    name_ = name;
    if (!nameLabel_)
        return;
    if (name.isEmpty()) {
        nameLabel_->clear();
        nameLabel_->hide();
        return;
    }
    nameLabel_->setText(nameLabel_->fontMetrics().elidedText(name, Qt::ElideRight, nameLabel_->width()));
    nameLabel_->show();
}

// For a tile 90 high the label's top is at 90 - 30 - 4 = 56. The check covers resizes that come
// before setupUi.
void GatherSeatView::placeName()
{
    if (nameLabel_)
        nameLabel_->move(4, height() - nameLabel_->height() - 4);
}

void GatherSeatView::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    placeName();
}
