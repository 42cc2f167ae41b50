#pragma once
// The adapters a student's board makes for the documents the teacher announces ("openDoc"):
// H5 courseware of both kinds (with the student's page bar), whiteboard pages, web pictures,
// and audio, video and AI teaching videos in follower players. Decks (1) and local pictures (3)
// reach students as page commands only, and the teacher announces every H5 page as courseware
// (5): no adapter for the other kinds.
#include <QString>

class DocPlayerFactory;
class SlideAdapter;
class QWidget;

namespace StudentDocFactory {
// A new adapter without a parent (the caller owns it), or null when students open none for
// the kind. The caller opens it with openPresentationWithBackups. players: the media kinds'
// follower players (without them a media adapter has no player).
SlideAdapter *create(const QString &docId, int docType, QWidget *container, DocPlayerFactory *players = nullptr);
}
