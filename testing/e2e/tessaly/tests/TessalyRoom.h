#pragma once
// The legacy client's classes as processes: each client is the test build on a display of its own,
// linked to the scripted classroom server by its "Tessaly.ini" and started with the "Rodaduri://"
// argument the launcher writes; the control channel reads and drives its windows.
#include "ClientProcess.h"
#include "LegacyClassroomServer.h"
#include "LegacyWebServer.h"
#include "MediaRelay.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QSize>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace tessalytest {

constexpr int kWait = 60000;

class TessalyClient : public qortest::ClientProcess
{
public:
    explicit TessalyClient(const QString &role);
    // Another program that starts the client's test build (a launcher with it beside it).
    TessalyClient(const QString &program, const QString &role);

    // The gateway of the settings is the scripted server.
    void configure(int gatePort);
    // The launcher's argument for this user in room 5001; roleType as the launcher writes it
    // (2 a teacher, 4 a student); `extra` items are appended ("&publishMode=1").
    static QString launchArgument(std::uint32_t userId, int roleType, const QString &extra = QString());

    // The control channel's answers.
    QJsonObject state();
    QList<std::uint32_t> members();
    // The text of a control ("text" command); the rich edit's pictures as codes under "codes".
    QJsonObject text(const QString &name);
    bool ok(const QString &line);
    // The main window as it paints now; null when the grab failed.
    QImage grab();
    // A pop-up of that window class is open in the client.
    bool popupShown(const QString &className);
    // The picture the engine last rendered into that view (a number the media journal names):
    // "valid", the publisher's "user", "width" and "height".
    QJsonObject video(const QString &view);
    // The view the last call of the media journal starting with `call` ("startRemoteView 2001")
    // names; empty without one.
    QString viewOf(const QString &call);
    // Waits until done() holds, asking it once a round; false when the client ended or the wait ran out.
    bool waitFor(const std::function<bool()> &done, int timeoutMs = kWait);
};

class TessalyRoomTest : public ::testing::Test
{
protected:
    void SetUp() override;
    // The media relay the clients started after it join ("host:port" in their environment).
    void startRelay();
    void startClient(TessalyClient &client, std::uint32_t userId, int roleType, const QString &extra = QString());
    // Waits until the client joined and its class window replaced the login window.
    void waitInClass(TessalyClient &client);
    // The class's teacher (2001) and a student (2002) started together; returns once both are in
    // class and each lists the two, the teacher first.
    void startTeacherAndStudent(TessalyClient &teacher, TessalyClient &student, const QString &extra = QString());
    // The window grab, the display and the log under the build's artefacts; the window grab.
    QImage keep(TessalyClient &client, const QString &name);
    // The client's text of that number (its language file, "SimpleChinese"); empty without one.
    static QString languageText(int id);
    // The user whose pattern a window grab shows in that area, as the engine paints a picture of
    // that size into a view covering it (centred, whole multiples or scaled down); empty when
    // none reads.
    static QString userShownAt(const QImage &window, const QRect &area, const QSize &picture);
    // Where the engine draws a picture of that size into a view covering the area.
    static QRect placedPicture(const QRect &area, const QSize &picture);
    // The server action sending `to` a role change (810) of that user as his own window sends it
    // (user name "user<id>", screen name "S<id>"), from `sender`.
    static QJsonObject roleChange(std::uint32_t to, std::uint32_t user, int role, std::uint32_t sender);
    // One action of the scripted server; false with its answer logged.
    bool serverDoes(const QJsonObject &action);
    // The roles that client sent for that user (810), in order.
    QList<int> rolesSent(std::uint32_t from, std::uint32_t user);

    QString why_;
    qortest::LegacyClassroomServer server_;
    qortest::LegacyWebServer web_;
    QProcessEnvironment webEnvironment_;
    std::unique_ptr<qortest::MediaRelay> relay_;
};

} // namespace tessalytest
