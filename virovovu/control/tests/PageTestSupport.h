#pragma once
// A page render with the area state it needs: room data of user 5, page data of "doc" page 1 at
// 800 x 600, and an owner whose global manager holds them.
#include "control/PageRender.h"
#include "interface/PageData.h"
#include "model/tests/FakeView.h"
#include "model/tests/StrokeTestSupport.h"
#include "user/GlobalManager.h"
#include "user/IManager.h"
#include "user/RoomData.h"

#include <memory>

struct TestOwner : IManager
{
};

struct PageFixture
{
    static constexpr int LocalUser = 5;

    PageFixture()
    {
        roomData.setUserId(LocalUser);
        Pen pen;
        pen.type = PenPen;
        pen.size = 4;
        pen.color = 0xFF0000FF;
        roomData.setPen(pen);
        pageData.docId = QStringLiteral("doc");
        pageData.pageId = 1;
        pageData.areaWidth = 800;
        pageData.areaHeight = 600;
        pageData.roomData = &roomData;
        global.setRoomData(&roomData);
        global.setPageData(&pageData);
        owner.setGlobalManager(&global);
        page = std::make_unique<PageRender>(&owner);
        page->setView(&view);
    }

    // A finished stroke record of the author, on this page.
    BrushDataPtr record(int userId, int strokeId, int penType = PenPen, QList<Point> points = {Point(10, 10), Point(60, 40)})
    {
        BrushDataPtr r = makeRecord(penType, points, 4, 800, 40, 20);
        r->setUserId(userId);
        r->setStrokeId(strokeId);
        r->setPageId(1);
        r->setDocId(QStringLiteral("doc"));
        r->setAction(ActionEnd);
        return r;
    }

    RoomData roomData;
    PageData pageData;
    GlobalManager global;
    TestOwner owner;
    FakeView view;
    std::unique_ptr<PageRender> page;
};
