#pragma once
// The teacher's document manager over a signed-in session: the teacher t1 in a started class c1
// (institution 7), the local store holding no document list, and the manager laid over a board
// and host widgets of the test's own.
#include "adapter/imsession/tests/SessionFixture.h"
#include "docmanager/MutiDocManager.h"
#include "model/serialization/serializationCenter.h"
#include "view/avplayer/AVPlayerFactory.h"
#include "view/pagecontrol/PageBarFactory.h"

#include <QObject>
#include <QWidget>

namespace doctest {

// Board: what the manager reaches slots of by name; ScrollHost: the page scroll bar's host.
template <class Board = QObject, class ScrollHost = QWidget>
class DocumentsFixture : public sessiontest::SessionFixture
{
protected:
    void TearDown() override
    {
        MutiDocManager::instance()->reset();
        SessionFixture::TearDown();
    }

    // showArea: the document area on screen, as in a class window.
    void teacherWithDocuments(const QString &category = QStringLiteral("1vsN"), bool showArea = true)
    {
        joinClass(QStringLiteral("teacher"), QStringLiteral("t1"), category);
        session->classStarted(true);
        context()->setConfigValue(QStringLiteral("newVirovovu"), QStringLiteral("true"));
        serializationCenter *store = serializationCenter::instance();
        store->setCurrentUserIsTeacher(true);
        store->setClassIdentity(QStringLiteral("7"), QStringLiteral("c1"));
        store->setDocsList({}); // the store outlives each test in this process
        area.resize(640, 360);
        if (showArea)
            area.show();
        hosts.board = &board;
        hosts.docArea = &area;
        hosts.controlBarHost = &barHost;
        hosts.scrollBarHost = &scrollHost;
        hosts.players = AVPlayerFactory::shared();
        hosts.pageBars = PageBarFactory::shared();
        MutiDocManager::instance()->init(hosts);
    }

    Board board;
    QWidget area;
    QWidget barHost;
    ScrollHost scrollHost;
    MutiDocManager::Hosts hosts;
};

} // namespace doctest
