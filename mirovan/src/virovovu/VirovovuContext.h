#pragma once
// The host side of one drawing area of the whiteboard library, one per document id: owns the
// translucent frame the library draws in, initialises the area inside it, places it over the
// document on screen and relays page, tool, capture and smart-pen operations. Created and owned
// by VirovovuRoom through a shared pointer. Main thread only.
#include "VirovovuInterface.h"

#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QString>

class VirovovuContext;
class VirovovuRoom;
class QPixmap;
class QWidget;

// Receives the area's callbacks. Counts references from 0 and deletes itself when released below
// 1; its guarded pointer makes callbacks after the context has gone harmless.
class VirovovuAreaCallBack : public QObject, public Virovovu::IAreaCallBack
{
    Q_OBJECT
public:
    explicit VirovovuAreaCallBack(VirovovuContext *context);

    bool QueryInterface(int iid, void **out) override;
    long AddRef() override;
    long Release() override;
    void onRedoStateChanged(bool canRedo) override;
    void onUndoStateChanged(bool canUndo) override;
    void onEnterTextEdit() override;
    void onSmartpenConnect(const QString &devName) override;
    void onSmartpenConnectFailed() override;
    void onSmartpenDisconnect(const QString &devName) override;
    void onT8SActivateSucceed() override;
    void onT8SActivateFailed() override;
    void cannotWriteBeforeT8SActivate() override;
    void onImagePasted() override;

private:
    long refs_ = 0;
    QPointer<VirovovuContext> context_;
};

class VirovovuContext : public QObject
{
    Q_OBJECT
public:
    VirovovuContext(const QString &docId, VirovovuRoom *room, Virovovu::IArea *area);
    ~VirovovuContext() override;

    QString docId() const { return docId_; }
    bool isInitialized() const { return initialized_; }
    // The library area; null once closed.
    Virovovu::IArea *area() const { return m_pVirovovuArea; }
    QFrame *hostFrame() const { return hostFrame_; }

    void InitArea();
    // Shows the area inside parent, or hides it for a null parent.
    void attachTo(QWidget *parent);
    // The page rectangle inside the host frame, which covers its whole parent.
    void setDrawArea(int x, int y, int w, int h);
    void closeArea();

    void showPage(int pageId);
    void hidePage(int pageId);
    void setAreaSize(int w, int h);
    int setScrollOffset(int offset);
    int getAreaHeight();
    bool capture(QPixmap *out);
    bool haveStoke();
    void setCmdType(int type);
    bool canDo(int type);
    void insertImage(const QString &path, bool upload);
    bool smartpenReconnect();
    void attachSmartPen();
    void setVisible(bool visible);

    // The area callback's handlers.
    void onRedoStateChanged(bool canRedo) { emit signals_RedoStateChanged(canRedo); }
    void onUndoStateChanged(bool canUndo) { emit signals_UndoStateChanged(canUndo); }
    void onEnterTextEdit() { emit signals_EnterTextEdit(); }
    void onSmartpenConnect(const QString &devName);
    void onSmartpenConnectFailed();
    void onSmartpenDisconnect(const QString &devName);
    void onT8SActivateSucceed();
    void onT8SActivateFailed();
    void cannotWriteBeforeT8SActivate();
    void onImagePasted();

signals:
    void signals_RedoStateChanged(bool);
    void signals_UndoStateChanged(bool);
    void signals_EnterTextEdit();

private:
    QString docId_;
    bool initialized_ = false;
    bool teacherArea_ = false;
    Virovovu::IArea *m_pVirovovuArea = nullptr;
    VirovovuAreaCallBack *callback_ = nullptr;
    VirovovuRoom *room_ = nullptr;
    QPointer<QFrame> hostFrame_;
    qint64 lastActivationWarning_ = -1;
};
