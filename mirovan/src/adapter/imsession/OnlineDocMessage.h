#pragma once
// The "onlineDoc" message object and the teacher's floating seat commands carried in it.
#include "adapter/imsession/ImMessageBase.h"

class OnlineDocMessage : public ImMessageBase
{
public:
    OnlineDocMessage();
};

// Switches the automatic arrangement of the floating seats: mode 1 on (with the seats' user
// ids joined by ";"), any other value off.
class FloatPreviewLayoutModeCmd : public ImMessageCmdBase
{
public:
    FloatPreviewLayoutModeCmd();
    void addToJsonObj(QJsonObject *json) const override;
    void fromJsonStr(const QString &jsonStr) override;

    QString seats;
    int requestID = 0;
    int mode = 0;
};

// A seat's move between the strip and a floating window; muteAudio is a text: "true", "false"
// or empty for no change. The move out and the move back are separate commands of this layout.
class SeatMoveCmd : public ImMessageCmdBase
{
public:
    void addToJsonObj(QJsonObject *json) const override;
    void fromJsonStr(const QString &jsonStr) override;

    int requestID = 0;
    int st = 0;
    QString actor;
    QString muteAudio;
};

// Moves a seat from the strip into a floating window.
class ChangePreviewToFloatCmd : public SeatMoveCmd
{
public:
    ChangePreviewToFloatCmd();
};

// Moves a seat back from its floating window into the strip.
class ChangeFloatToPreviewCmd : public SeatMoveCmd
{
public:
    ChangeFloatToPreviewCmd();
};

// A floating window's rectangle in pixels of the teacher's content area of cw by ch.
class FloatPreviewGeometryChangedCmd : public ImMessageCmdBase
{
public:
    FloatPreviewGeometryChangedCmd();
    void addToJsonObj(QJsonObject *json) const override;
    void fromJsonStr(const QString &jsonStr) override;

    int requestID = 0;
    QString actor;
    int st = 0;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int cw = 0;
    int ch = 0;
    int floatPreviewSize = 0;
};
