#pragma once
// The smart pen's link to the drawing areas: the registered drawing widgets, the page manager of
// the area the pen writes into, the pen events and the slots that hand them to the first visible
// widget on the main thread. A vendor binding derives from it.
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <atomic>

class PageManager;
class VirovovuArea;

class SmartPenAdapter : public QObject
{
    Q_OBJECT
public:
    explicit SmartPenAdapter(QObject *parent = nullptr);

    virtual void setPageManager(PageManager *manager) { m_pageManager.store(manager); }
    virtual void addView(VirovovuArea *view);
    // Null drops every view and the page manager.
    virtual void removeView(VirovovuArea *view);
    virtual void connectSignals() {}
    virtual bool connectDevice() = 0;
    virtual bool disconnectDevice() = 0;
    virtual void reconnectDevice() = 0;
    virtual bool isDeviceOpen() = 0;
    virtual int padWidth() = 0;
    virtual int padHeight() = 0;
    virtual void refreshDeviceInfo() {}
    virtual void setSmartPenUse(bool use) { m_inUse.store(use); }

    PageManager *pageManager() const { return m_pageManager.load(); }
    bool isPenDown() const { return m_penDown.load(); }
    void setPenDown(bool down) { m_penDown.store(down); }
    bool isDevicePresent() const { return m_devicePresent.load(); }
    bool isInUse() const { return m_inUse.load(); }
    QString deviceName() const;
    int viewCount() const;

signals:
    void signal_onSmartPenDown(int x, int y);
    void signal_onSmartPenUp(int x, int y);
    void signal_onSmartPenDraw(int x, int y);
    void signal_onCursorMove(int x, int y);
    void signal_onConnect(QString devName);
    void signal_onConnectFailed();
    void signal_onDisconnect(QString devName);
    void signal_onT8SActivateSucceed();
    void signal_onT8SActivateFailed();
    void signal_cannotWriteBeforeT8SActivate();

public slots:
    void onApplicationStateChange(Qt::ApplicationState state);

    // Protected, not private: the vendor binding connects its signals to them by member pointer,
    // which the compiler checks.
protected slots:
    virtual void slot_onSmartPenDown(int x, int y);
    virtual void slot_onSmartPenUp(int x, int y);
    virtual void slot_onSmartPenDraw(int x, int y);
    virtual void slot_onCursorMove(int x, int y);
    virtual void slot_onConnect(QString devName);
    virtual void slot_onConnectFailed();
    virtual void slot_onDisconnect(QString devName);
    virtual void slot_onT8SActivateSucceed();
    virtual void slot_onT8SActivateFailed();
    virtual void slot_cannotWriteBeforeT8SActivate() {}

protected:
    // The first registered view that is alive and visible, or null.
    VirovovuArea *deliveryView() const;
    void setDeviceName(const QString &name);

    // Written on the main thread, read on the vendor's packet thread.
    std::atomic<bool> m_penDown{false};
    std::atomic<bool> m_devicePresent{false};
    std::atomic<bool> m_inUse{true};
    std::atomic<PageManager *> m_pageManager{nullptr};
    int m_lastX = 0; // packet thread only
    int m_lastY = 0;

private:
    mutable QMutex m_viewsLock;
    QVector<QPointer<VirovovuArea>> m_views;
    mutable QMutex m_nameLock;
    QString m_deviceName;
};
