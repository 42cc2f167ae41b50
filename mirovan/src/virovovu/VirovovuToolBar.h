#pragma once
// The tool bar a whiteboard room's drawing areas answer to, as the room sees it. The views' tool
// bar implements it and is handed to the room, which knows no widget.
class VirovovuToolBar
{
public:
    // The library selected the picture just pasted: the bar shows its select tool as chosen.
    virtual void onImagePasted() = 0;

protected:
    ~VirovovuToolBar() = default;
};
