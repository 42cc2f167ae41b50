#pragma once
// One document of the teacher's set: its key, kind, address, title and backup addresses, the
// adapter it owns, and the online-document commands that tell the others what it shows.
#include "adapter/docadapter/SlideAdapter.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>

class DocItem : public QObject
{
    Q_OBJECT
public:
    DocItem(const QString &docId, QWidget *container, const QString &docName);
    ~DocItem() override;

    virtual bool open() = 0;
    virtual bool isOpened() { return false; }
    virtual void setTitle(const QString &title);
    virtual void setBackupUrls(const QStringList &urls) { backupUrls_ = urls; }
    virtual void hide() {}
    virtual void close() {}
    virtual SlideAdapter *adapter() { return adapter_; }
    virtual int getCurrentPageIndex() { return adapter_ ? adapter_->getCurrentPageIndex() : 0; }
    virtual int getCurrentStepIndex() { return adapter_ ? adapter_->getCurrentStepIndex() : 0; }
    virtual void syncJsStatus(const QString &receiverId);
    virtual double getScrollRate() { return adapter_ ? adapter_->getScrollRate() : 0.0; }
    virtual bool isPageSyncable() { return true; }
    virtual bool isSupported() { return true; }
    virtual bool isMediaDoc() { return false; }
    virtual QWidget *playerWindow() { return nullptr; }
    virtual bool isFullScreen() { return true; }
    virtual QRect geometry() { return QRect(); }
    virtual bool isFixed() { return false; }

    int docType() const { return docType_; }
    QString docId() const { return docId_; }
    QString docName() const { return docName_; }
    QString fileName() const { return fileName_; }
    QString title() const { return customTitle_.isEmpty() ? fileName_ : customTitle_; }
    // The name lists show: the display name a kind set, else the last path element of the title.
    QString displayName() const;
    void setDisplayName(const QString &name) { displayName_ = name; }
    QStringList backupUrls() const { return backupUrls_; }
    QWidget *container() const { return container_; }

    // "openDoc" to one participant, or to everyone when receiverId is empty. Media items whose
    // address is several ";"-joined addresses announce the first with the rest as backups.
    virtual void notifyOpened(const QString &receiverId);
    virtual void synchronizeGeometry(const QString &receiverId);
    virtual void synchronizeControl(const QString &receiverId);
    // aspects: "control", "geometry" or both ("control|geometry" when empty).
    virtual void synchronize(const QString &aspects, const QString &receiverId);

signals:
    void signal_fileNameChanged(QString title);
    void signal_openedFinished(bool success);

protected slots:
    // A media item's player moved or changed its full-screen state: everyone is told, unless the
    // rectangle does not fit the container.
    void onGeometryUpdated(bool fullScreen, QRect geometry);

protected:
    // The custom title, without telling anyone.
    void storeTitle(const QString &title) { customTitle_ = title; }
    // Takes ownership of the kind's adapter.
    void setAdapter(SlideAdapter *adapter) { adapter_ = adapter; }

    int docType_ = 0;
    QString fileName_;

private:
    QString docId_;
    QString docName_;
    QString customTitle_;
    QString displayName_;
    QStringList backupUrls_;
    QPointer<QWidget> container_;
    SlideAdapter *adapter_ = nullptr;
};
