/*
 * Chooses the adapter class by document kind and passes the container on to it; only the media
 * kinds also receive the players. Nothing is opened here.
 */
#include "docmanager/StudentDocFactory.h"

#include "docmanager/image/WebImageAdapter.h"
#include "docmanager/media/AVDocAdapter.h"
#include "docmanager/whiteboard/WhiteBoardAdapter.h"
#include "modules/cef-web-adapter/StudentWebPPTAdapter.h"
#include "utils/utility/Utility.h"

SlideAdapter *StudentDocFactory::create(const QString &docId, int docType, QWidget *container, DocPlayerFactory *players)
{
    switch (docType) {
    case DocType::Whiteboard:
        return new WhiteBoardAdapter(docId, container);
    case DocType::H5Courseware:
    // The adapter is given H5Courseware in both cases, so it cannot tell from that argument which
    // of the two kinds was announced.
    case DocType::H5CoursewareSecond:
        // Both H5 variants open as courseware, with the student's own page bar.
        return new StudentWebPPTAdapter(docId, container, DocType::H5Courseware);
    case DocType::WebImage:
        return new WebImageAdapter(docId, container);
    case DocType::Video:
        return new VideoDocAdapter(docId, container, players);
    case DocType::Audio:
        return new AudioDocAdapter(docId, container, players);
    case DocType::AiVideo:
        return new AiDocAdapter(docId, container, players);
    // Callers must check for null before they open the result.
    default:
        return nullptr;
    }
}
