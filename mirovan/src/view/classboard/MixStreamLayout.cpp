/*
 * Turns the facts gathered about a class into the settings and the list of picture rectangles for
 * one mixed stream. mainMix() and h5Mix() both run build(), where the h5 flag picks the canvas
 * width, the seat width and the background. The primary rectangle is worked out first, because the
 * sound-only inputs take their corner from it. Pictures then go after the primary in the list and
 * lie over it, while sound-only inputs go before it and lie under it. Nothing is kept between
 * calls.
 */
#include "view/classboard/MixStreamLayout.h"

#include <cmath>

namespace {

MixStreamInput input(const QString &stream, int left, int top, int right, int bottom, int content = 0)
{
    MixStreamInput in;
    in.streamId = stream;
    in.left = left;
    in.top = top;
    in.right = right;
    in.bottom = bottom;
    in.contentValue = content;
    return in;
}

// A picture without video still counts with its sound: a small square hidden under the primary.
MixStreamInput soundOnly(const QString &stream, const MixStreamInput &primary)
{
    return input(stream, primary.left, primary.top, primary.left + 16, primary.top + 16);
}

} // namespace

MixStreamConfig MixStreamLayout::mainMix(const MixStreamFacts &facts)
{
    return build(facts, false);
}

MixStreamConfig MixStreamLayout::h5Mix(const MixStreamFacts &facts)
{
    return build(facts, true);
}

MixStreamConfig MixStreamLayout::build(const MixStreamFacts &facts, bool h5)
{
    MixStreamConfig config;
    config.outputTarget = facts.target;
    config.outputIsUrl = true;
    config.frameRate = facts.frameRate;
    config.bitrate = facts.bitrate;
    config.width = h5 ? kH5Width : kMainWidth;
    config.height = kHeight;
    config.backgroundColor = kBackgroundColor;
    config.backgroundImage = h5 ? QString() : facts.backgroundImage;
    config.mixSequence = h5 ? 2 : 1;

    // The primary area: the canvas less the seat column, or the whole H5 canvas.
    const int seatWidth = h5 ? 240 : 320;
    const int areaWidth = 960;
    const int areaHeight = kHeight;
    int left = 0;
    int top = 0;
    int right = areaWidth;
    int bottom = areaHeight;
    const float r = facts.primaryAspectRatio;
    // A picture taller than 4:3 keeps the full height and is centred sideways: a ratio of 1.0
    // gives w = 720, left = 120 and right = 840. The 0.001 margin lets a ratio that misses 0.75 by
    // float rounding fill the whole area.
    if (r - 0.75f > 0.001f) {
        const int w = int(areaHeight / r);
        left = (areaWidth - w) / 2;
        right = qMin(left + w, areaWidth);
    } else if (r - 0.75f < -0.001f) {
        // A flatter picture keeps the full width: 0.5625 gives h = 540, top = 90 and bottom = 630.
        const int h = int(areaWidth * r);
        top = (areaHeight - h) / 2;
        bottom = qMin(top + h, areaHeight);
    }
    const bool cameraFit = facts.previewViewMode == 1 && facts.coreShowsLocalCamera;
    if (cameraFit) {
        // Replaces the top and bottom found from the ratio: a 4:3 camera gives h = 720 from top 0,
        // a 16:9 one gives h = 540 from top 90.
        const int h = facts.cameraIs4x3 ? areaWidth / 4 * 3 : areaWidth / 16 * 9;
        top = (areaHeight - h) / 2;
        bottom = top + h;
        if (h5)
            config.backgroundColor = 0;
    }

    int content = facts.teacherStream.isEmpty() ? 0 : 2;
    if (facts.backupMode)
        content = facts.screenSharing ? 1 : 0;
    const MixStreamInput primary = input(facts.primaryStream, left, top, right, bottom, content);
    config.inputs.append(primary);

    if (!facts.teacherStream.isEmpty()) {
        if (facts.teacherCameraNormal) {
            const int columnLeft = (h5 ? kH5Width : kMainWidth) - seatWidth;
            const int fullHeight = seatWidth / 4 * 3;
            if (facts.previewViewMode == 1) {
                // For a 16:9 camera the main mix has h = 180 in a box of 240, so the picture runs
                // from 30 to 210; the H5 mix has h = 135 and runs from 0.
                const int h = facts.cameraIs4x3 ? fullHeight : seatWidth / 16 * 9;
                // The main mix centres the picture in the seat's 4:3 box; the H5 one keeps it at the top.
                const int seatTop = h5 ? 0 : (fullHeight - h) / 2;
                config.inputs.append(input(facts.teacherStream, columnLeft, seatTop, columnLeft + seatWidth, seatTop + h));
            } else {
                config.inputs.append(input(facts.teacherStream, columnLeft, 0, columnLeft + seatWidth, fullHeight));
            }
        } else if (!facts.backupMode) {
            config.inputs.prepend(soundOnly(facts.teacherStream, primary));
        }
    }

    if (facts.studentRect) {
        const QRect &seat = *facts.studentRect;
        // The student streams share the one seat. The far edges are x plus width and y plus
        // height, because QRect::right() and bottom() are one less.
        for (const QString &stream : facts.studentStreams) {
            if (facts.studentCameraNormal)
                config.inputs.append(input(stream, seat.x(), seat.y(), seat.x() + seat.width(), seat.y() + seat.height()));
            else
                config.inputs.prepend(soundOnly(stream, primary));
        }
    }
    return config;
}
