#pragma once
// The writer's profile (one mono WMA stream at 16 kHz, then one WMV video stream) built from the
// fixed template, and the file's text attributes.
#include "dshow/DShow.h"

#include <string>

namespace recorder {

// The template with its four placeholders filled in (frame rates below 1 count as 1).
std::string wmvProfileText(int width, int height, int videoBitRateKbps, int frameRate);
// Every occurrence of `placeholder` replaced, searching on after each inserted text.
void replaceAll(std::string &text, const std::string &placeholder, const std::string &value);
// "produced time--YYYY:MM:DD hh:mm:ss" for a local time.
std::wstring producedTime(int year, int month, int day, int hour, int minute, int second);

} // namespace recorder
