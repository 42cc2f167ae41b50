#pragma once
// The teacher's AI teaching video: a video document whose read-along moments follow the
// playback; each moment is announced to the students ("onlineRead") while the class runs.
#include "docmanager/media/AVDocItem.h"

#include <memory>

class aiManager;

class AiDocItem : public AVDocItem
{
    Q_OBJECT
public:
    // data: the document's JSON text with "addins_url" and "component_url".
    AiDocItem(const QString &docId, QWidget *container, const QString &docName, const QString &data);
    ~AiDocItem() override;

    bool open() override;
    void hide() override;
    virtual void onAiStart(const QString &id, const QString &content, int time, int begin);
    virtual void onAiStop(const QString &id, const QString &content, int time);

    aiManager *manager() const { return manager_.get(); }
    QString addinsUrl() const { return addinsUrl_; }
    QString componentUrl() const { return componentUrl_; }
    QString data() const { return data_; }

public slots:
    void slot_aiStart(QString id, QString content, int time, int begin);
    void slot_aiStop(QString id, QString content, int time);

protected:
    DocPlayerView *makeView() override;

private:
    // The player and a manager for it, following its position and play state.
    bool createAiView();
    // Read-along moments reach the students only in a running one-to-many or small class.
    static bool announces();

    QString addinsUrl_;
    QString componentUrl_;
    QString data_;
    std::unique_ptr<aiManager> manager_;
};
