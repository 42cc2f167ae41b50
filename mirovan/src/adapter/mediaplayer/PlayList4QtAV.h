#pragma once
// The ordered media paths or URLs with a current index that the engines without a playlist of
// their own keep their media in. Main thread only.
#include <QObject>
#include <QStringList>

class PlayList4QtAV : public QObject
{
    Q_OBJECT
public:
    explicit PlayList4QtAV(QObject *parent = nullptr);

    bool clear();
    // Empty when the list is empty or no entry is current.
    QString currentMedia() const;
    // Appends; the current index does not change.
    bool addMedia(const QString &entry);
    int mediaCount() const { return entries_.size(); }
    int currentIndex() const { return currentIndex_; }

public slots:
    // Only an index inside the list that differs from the current one changes anything.
    void setCurrentIndex(int index);

signals:
    void currentIndexChanged(int index);

private:
    QStringList entries_;
    int currentIndex_ = -1;
};
