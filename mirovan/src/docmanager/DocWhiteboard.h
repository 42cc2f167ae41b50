#pragma once
// The whiteboard over the teacher's documents as the document manager drives it: the page in
// front, a closed document's drawing area, and the class's whiteboard room. The teacher board
// hands its whiteboard panel in through MutiDocManager::Hosts. Main thread only.
#include <QRect>
#include <QSharedPointer>
#include <QString>

class QWidget;
class VirovovuRoom;

class DocWhiteboard
{
public:
    virtual ~DocWhiteboard() = default;
    // The document's page is in front (-1: its page is not known yet).
    virtual void setCurrentDoc(const QString &docId, int pageIndex) = 0;
    virtual void removeVirovovuWithDocId(const QString &docId) = 0;
    // Null before the board has a room.
    virtual QSharedPointer<VirovovuRoom> virovovuRoom() const = 0;
    // The panel over the documents, and its page rectangle: the strokes a thumbnail shows.
    virtual QWidget *panelWidget() = 0;
    virtual QRect drawAreaRect() const = 0;
};
