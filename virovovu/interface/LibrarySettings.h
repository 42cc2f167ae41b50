#pragma once
// What the whole library shares at process level: the whiteboard server settings that DllInit
// stores, the one process-wide lock, the smart-pen switch and the picture placeholder paths.
#include <QString>

class QMutex;
class QRecursiveMutex;

class LibrarySettings
{
public:
    // Created on first use and never destroyed.
    static LibrarySettings *instance();

    // Kept for the host; no operation of the library reads it.
    QString bucketName;
    // The whiteboard server the rooms connect to. Empty and 0 until DllInit: a room that enters
    // before it fails to connect.
    QString serverHost;
    int serverPort = 0;

    // How the shared model and view behave in the library that holds them; the defaults are
    // this library's own behaviour.
    struct BoardVariant
    {
        // Command 13 (a stored stroke's update) changes the stroke like command 3.
        bool storeUpdates = false;
        // A text's binary form ends with its x-height, and a record may announce any number of
        // points, read as far as the stream holds them.
        bool legacyStrokeForm = false;
        // A stroke of a type the factory does not know is dropped without a log line.
        bool quietUnknownStrokes = false;
        // A picture inserted without a path is chosen in a file dialog, which opens in the
        // folder of the picture chosen last (the home folder at first).
        bool pictureDialog = false;
        // A picture too large is refused with the legacy text, which names 2M; the limit stays.
        bool legacySizeTip = false;
        // An area's current page is also the room state's current page, from the moment it is set.
        bool pageIsRoomPage = false;
    };
    BoardVariant variant;
    // The folder of the picture chosen last in the picture dialog.
    QString pictureFolder;

private:
    LibrarySettings() = default;
};

// The recursive lock shared with the smart-pen callback thread: taken by the pen packet handler
// and by an area's uninit. Created by the first DllInit and never destroyed; null before.
QRecursiveMutex *libraryLock();
void createLibraryLock();

// Holds libraryLock for its scope; does nothing when DllInit never ran (no pen thread exists then).
class LibraryLockGuard
{
public:
    LibraryLockGuard();
    ~LibraryLockGuard();
    LibraryLockGuard(const LibraryLockGuard &) = delete;
    LibraryLockGuard &operator=(const LibraryLockGuard &) = delete;

private:
    QRecursiveMutex *m_lock;
};

// Written by EnableSmartPen and the smart-pen adapter; read by nothing.
bool smartPenEnabled();
void setSmartPenEnabled(bool enabled);

// Guards the creation of the smart-pen adapter singleton.
QMutex &smartPenAdapterMutex();

// Placeholder pictures of a picture stroke.
extern const QString imageLoadingPath;   // while the picture loads
extern const QString imageLoadErrorPath; // when it could not be loaded
