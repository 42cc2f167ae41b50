#pragma once
// Free functions the whole client shares: text encodings and escaping, time texts, document
// kinds, file chores, the application's folders and the process-wide start-up flags.
#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <atomic>

#include "utils/ProcessFlag.h"

extern ProcessFlag isDebugLogEnabled;      // the setting "debuglog" is "1"
extern ProcessFlag isApplicationQuitting;  // the event loop of the start-up has returned

// Text and encodings.
QString md5Hex(const QString &text);
QString base64EncodeText(const QString &text);
QString base64DecodeText(const QString &text);
QString percentEncodeText(const QString &text);
QString percentDecodeText(const QString &text);
QString fromUtf8Text(const char *text);
QString fromUtf8Bytes(const char *bytes, int length);
// Contents for a JavaScript string literal (either quote) whose value is the given text.
QString escapeScriptText(const QString &text);
// Contents for a JSON string whose value is the given text.
QString escapeJsonString(const QString &text);
void cleanTextForScript(QString &text);
QString buildApiCommandJson(const QString &api, const QString &command, const QString &version);

// Time.
QString currentMSecsText();
QString currentTimeText();
int msecsBetween(const QDateTime &a, const QDateTime &b);
QDateTime parseHttpDate(const QString &text);
QString monthNumberText(const QString &month);

// Document kinds, shared with the document subsystem.
struct DocType
{
    enum Type {
        None = 0,
        PowerPoint = 1,
        PdfPage = 2,
        Image = 3,
        Whiteboard = 4,
        H5Courseware = 5,
        WebImage = 6,
        Video = 7,
        Audio = 8,
        AiVideo = 9,
        Placeholder = 10,
        ICourse = 11,
        WordPage = 12,
        H5CoursewareSecond = 13,
        ImageHostPage = 14,
        NoItem = 15,
    };
    // The kinds the document set accepts: 1 to 15.
    static bool isValid(int type) { return type >= PowerPoint && type <= NoItem; }
    static bool isMedia(int type) { return type == Video || type == Audio || type == AiVideo; }
    // Kinds shown as an H5 page: PDF and Word pages, H5 courseware of both variants, pages
    // without a slide API and pages on the image host.
    static bool isH5Page(int type)
    {
        return type == PdfPage || type == H5Courseware || type == ICourse || type == WordPage
               || type == H5CoursewareSecond || type == ImageHostPage;
    }
    static Type fromFileName(const QString &fileNameOrUrl);
};

void adjustUrlLanguagePath(QString &url);
QString withTrailingSlash(const QString &path);

// Files and folders.
QString readTextFile(const QString &path);
QString readFileIfExists(const QString &path);
bool copyTextFile(const QString &sourcePath, const QString &targetPath);
bool copyFileTo(const QString &source, const QString &target, bool overwrite);
bool copyFileOverwrite(const QString &source, const QString &target, bool overwrite);
bool ensureDirExists(const QString &absolutePath);
// One file or folder name made of outside text (ids, titles): separators, control and reserved
// characters become "_" and leading dots go, so the text can name nothing outside its folder.
QString fileNamePart(const QString &text);
bool isDirEmpty(const QString &path, bool subDirsAllowed);
void deleteFilesRecursively(const QString &folder);
bool removeDirRecursively(const QString &folder);
bool removeFile(const QString &path);
bool fileExists(const QString &path);
quint64 getDiskFreeSpace(const QString &path);
QString getAppConfigLocation();
QString getApplicationName();
// The folder of the application's own files ("app.ini", "profile.ini"...): the executable's
// folder, or $QOR_APP_DIR when set (tests give each run its own).
QString getApplicationDirPath();

// Process facts and predicates.
QString getClientVersion();
bool checkVerboseLogSwitch();
bool isCurrentExperienceLesson();
double getDevicePixelRatio();
bool isRollCallSupported(int clientVersion);
bool isAuthorizeCoursewareSupported(int clientVersion);
