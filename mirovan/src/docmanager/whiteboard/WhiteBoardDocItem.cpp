/*
 * Sets up a whiteboard page's item in its constructor: the type 4 that its adapter also reports, a
 * title and the adapter itself.
 */
#include "docmanager/whiteboard/WhiteBoardDocItem.h"

#include "docmanager/whiteboard/WhiteBoardAdapter.h"
#include "utils/uisettings/UISettings.h"

#include <QTime>

WhiteBoardDocItem::WhiteBoardDocItem(const QString &docId, QWidget *container, const QString &docName)
    : OpenOnceDocItem(docId, container, docName)
{
    docType_ = 4;
    // Created at 09:30:05.007, the title ends in 093005007.
    fileName_ = QStringLiteral("%1%2").arg(UISettings::instance()->getString(QStringLiteral("whiteboard")),
                                           QTime::currentTime().toString(QStringLiteral("hhmmsszzz")));
    setAdapter(new WhiteBoardAdapter(docId, container));
}
