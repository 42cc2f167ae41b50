#pragma once
// The publish-state beacons of one capture adapter: started twice and stopped twice, it reports
// one start and one stop of its stream under its media service.
#include "TestSupport.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "mirovan/ReportBeacons.h"
#include "report/utils/frequencyfileter/FrequencyFilter.h"

#include <QUrl>

#include <gtest/gtest.h>

inline void expectOnePublicationReported(CaptureAdapter *capture, const QString &stream, const QString &sdkType)
{
    ASSERT_NE(capture, nullptr);
    ASSERT_FALSE(stream.isEmpty());
    // The same publication reported by an earlier test of this process would be held back.
    FrequencyFilter::instance()->clear();
    ReportBeacons beacons;
    capture->start();
    capture->start(); // a second start publishes nothing new
    capture->stop();
    capture->stop(); // and a second stop nothing more
    ASSERT_TRUE(qortest::waitUntil([&] { return !beacons.with("subopt", "stop_publish").isEmpty(); }))
        << beacons.values("subopt").join(',').toStdString();
    const QList<qortest::Beacon> stops = beacons.with("subopt", "stop_publish");
    const QList<qortest::Beacon> starts = beacons.with("subopt", "start_publish");
    ASSERT_EQ(stops.size(), 1);
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(QUrl::fromPercentEncoding(stops.first().value("extra").toUtf8()), "stoppublish-" + stream);
    EXPECT_EQ(QUrl::fromPercentEncoding(starts.first().value("extra").toUtf8()), "startpublish-" + stream);
    EXPECT_EQ(starts.first().value("sdk_type"), sdkType);
    EXPECT_EQ(starts.first().value("stream_id"), stream);
    EXPECT_EQ(beacons.values("subopt").filter("publish"), (QStringList{"start_publish", "stop_publish"}));
}
