/*
 * Reloads the document on a click or on its own retry request and masks the teacher's content
 * until the load ends. Both triggers run slot_btnRefresh, which refreshes the adapter and then
 * asks the board found among the bar's ancestors to show its mask; the load-end signal asks the
 * same board to hide it. Without a document a click does nothing, and without such a board the
 * reload goes on unmasked.
 */
#include "view/pagecontrol/SlideTopControlBar.h"

#include "utils/uisettings/UISettings.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPushButton>

SlideTopControlBar::SlideTopControlBar(const QString &containerId, QWidget *parent)
    : SlideControlBar(containerId, parent)
{
    // Virtual calls made during construction stop at this class, so a subclass's own setup or
    // createButton is not used here.
    setup();
}

void SlideTopControlBar::setup()
{
    setStyleSheet(
        QStringLiteral("QFrame {background-color: transparent;} QToolTip {background-color:white; color: black;}"));
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(5);
    layout->setContentsMargins(0, 0, 0, 0);
    QPushButton *refresh = createButton(QStringLiteral("refresh"), QSize(20, 20), QStringLiteral("sliderefresh"),
                                        QStringLiteral("sliderefresh"),
                                        UISettings::instance()->getString(QStringLiteral("refresh")));
    connect(refresh, &QPushButton::clicked, this, &SlideTopControlBar::slot_btnRefresh);
    layout->addWidget(refresh, 0, Qt::AlignVCenter);
}

QPushButton *SlideTopControlBar::createButton(const QString &objectName, const QSize &size, const QString &icon,
                                              const QString &hoverIcon, const QString &toolTip)
{
    return makeButton(objectName, size, toolTip, editionButtonStyle(icon, hoverIcon));
}

void SlideTopControlBar::setSlideAdapter(SlideAdapter *adapter)
{
    // The base makes the same test but does not tell the caller, so without this one a repeated
    // call would connect the two signals below again.
    if (adapter == adapter_)
        return;
    SlideControlBar::setSlideAdapter(adapter);
    if (!adapter)
        return;
    connect(adapter, &SlideAdapter::signal_loadend, this, &SlideTopControlBar::slot_loadend);
    connect(adapter, &SlideAdapter::signal_retry, this, &SlideTopControlBar::slot_btnRefresh);
}

void SlideTopControlBar::slideOpened(bool successed)
{
    qInfo() << "SlideTopControlBar::slideOpened:" << successed;
}

void SlideTopControlBar::slideWillEnd()
{
    qInfo() << "SlideTopControlBar::slideWillEnd";
}

void SlideTopControlBar::slot_btnRefresh()
{
    qInfo() << "SlideTopControlBar::slot_btnRefresh()";
    if (!adapter_)
        return;
    adapter_->refresh();
    setBoardShadowMask(true);
}

void SlideTopControlBar::slot_loadend()
{
    setBoardShadowMask(false);
}

namespace {

// The teacher's board is known by its class name (whatever namespace holds it), so this bar does
// not depend on the board's headers; the board's showShadowMask(bool) is invokable.
bool isTeacherBoard(const QObject *object)
{
    // Going up the class chain also accepts subclasses of the board. The "::" in the suffix keeps
    // out a class whose name merely ends in the same word.
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass()) {
        const QByteArray name(meta->className());
        if (name == "TeacherClassBoard" || name.endsWith("::TeacherClassBoard"))
            return true;
    }
    return false;
}

} // namespace

void SlideTopControlBar::setBoardShadowMask(bool show)
{
    for (QObject *object = parent(); object; object = object->parent()) {
        if (isTeacherBoard(object)) {
            // The method is looked up by name and argument type at run time, so a mismatch shows
            // up as a failed call and not as a build error.
            QMetaObject::invokeMethod(object, "showShadowMask", Qt::DirectConnection, Q_ARG(bool, show));
            return;
        }
    }
}
