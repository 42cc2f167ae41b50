#pragma once
// A large-class explore column of a signed-in user, set up and shown in the main window.
#include "view/previewframe/tests/SeatFixture.h"

#include "plugins/LargeClassStudentInfo.h"
#include "view/exploreframe/LargeClassExploreFrame.h"

#include <memory>

namespace largeclasscolumntest {

class LargeClassColumnFixture : public seattest::SeatFixture
{
protected:
    std::unique_ptr<LargeClassExploreFrame> column;

    void open(const QString &role = QStringLiteral("teacher"), int status = 2, const QJsonObject &extra = {})
    {
        enter(role, QStringLiteral("largeClass"), status, extra);
        column = std::make_unique<LargeClassExploreFrame>(mainWindow.get());
        column->setup();
        column->resize(240, 700);
        column->show();
    }

    void TearDown() override
    {
        column.reset();
        LargeClassStudentInfo::instance()->clear();
        SeatFixture::TearDown();
    }
};

} // namespace largeclasscolumntest
