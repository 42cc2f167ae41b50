#pragma once
// Where the document manager gets its audio, video and AI video players: the view layer
// implements it and hands it down (MutiDocManager::Hosts, StudentDocFactory::create).
// Main thread only.

class DocPlayerView;
class QWidget;

class DocPlayerFactory
{
public:
    // Over the whole window, or in the window's host area beside the seats.
    enum class Place { Window, HostArea };

    virtual ~DocPlayerFactory() = default;
    // A new player for the media kind (DocType::Audio, Video or AiVideo): controlling on the
    // teacher's side, a follower on a student's. The caller deletes its widget(); null for
    // another kind.
    virtual DocPlayerView *createPlayer(int docType, bool controllable, Place place) = 0;
    // The window the players stand in; null before there is one.
    virtual QWidget *window() const = 0;
};
