#pragma once
// One song of the gather music list: a playing indicator and the song's name as a button.
#include "view/gather/GatherCloudParam.h"

#include <QFrame>
#include <memory>

class GifLabel;

class SongLineView : public QFrame
{
    Q_OBJECT
public:
    explicit SongLineView(QWidget *parent = nullptr);
    ~SongLineView() override;

    void setScale(float scale) { scale_ = scale; }
    void setRowHeight(int height) { rowHeight_ = height; }
    void setSong(const GatherMusicItem &song);
    void setupUI();
    void setIndicatorVisible(bool visible);
    void setIndicatorPlaying(bool playing);
    GifLabel *indicator() const { return indicator_; }

signals:
    void signal_songSelect(int index);

private slots:
    void slot_songBtnClick(bool);

private:
    float scale_ = 1.0f;
    int rowHeight_ = 32;
    GifLabel *indicator_ = nullptr;
    std::unique_ptr<GatherMusicItem> song_;
};
