#pragma once
// A signed-in teacher in a started class with the whiteboard server and the report servers on
// loopback ports, and the whiteboard settings pointing at them.
#include "tests/ContextFixture.h"

#include "TestSupport.h"
#include "WhiteboardServer.h"
#include "adapter/business/HostUrlCenter.h"
#include "report-sink/ReportSink.h"
#include "report/utils/frequencyfileter/FrequencyFilter.h"
#include "virovovu/VirovovuRoom.h"

namespace virovovutest {

class VirovovuFixture : public contexttest::ContextFixture
{
protected:
    qortest::WhiteboardServer server;
    qortest::ReportSink sink;

    void SetUp() override
    {
        ContextFixture::SetUp();
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(sink.start());
        start(R"({"appId":"app1","streamService":"rtc"})");
        context()->setConfigValue("virovovuServerUrl", "127.0.0.1");
        context()->setConfigValue("virovovuport", QString::number(server.port()));
        context()->setConfigValue("reportServerUrl", sink.lineUrl(0));
        context()->setConfigValue("reportServerUrlbackup", sink.lineUrl(1));
        HostUrlCenter::instance()->changeLineManually("reportServerUrl", false);
        FrequencyFilter::instance()->clear();
        signIn("teacher", "1001");
        enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "1001"}, {"status", 2}});
        VirovovuRoom::setLibraryFolder(QString());
    }

    // The beacons of one event, whatever their channel.
    QList<qortest::Beacon> events(const QString &opt) const
    {
        QList<qortest::Beacon> out;
        for (const qortest::Beacon &beacon : sink.beacons())
            if (beacon.value("opt") == opt)
                out.append(beacon);
        return out;
    }
    // The beacons of the whiteboard's key tips with this code.
    QList<qortest::Beacon> tips(const QString &code) const
    {
        QList<qortest::Beacon> out;
        for (const qortest::Beacon &beacon : sink.beacons())
            if (beacon.value("module") == "virovovu" && beacon.value("code") == code)
                out.append(beacon);
        return out;
    }
};

} // namespace virovovutest
