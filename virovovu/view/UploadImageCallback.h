#pragma once
// The result of one picture upload that the drawing widget asked the host's delegate for. The
// host holds a reference while it uploads; a late result after the widget is gone is dropped.
#include "interface/VirovovuRoomInterface.h"

#include <QPointer>

class VirovovuArea;

class UploadImageCallback : public Virovovu::IRoomUploadImageCallback
{
public:
    UploadImageCallback(QPointer<VirovovuArea> view, int pictureId);

    bool QueryInterface(int iid, void **out) override;
    long AddRef() override;
    // Deletes the object when the count reaches 0.
    long Release() override;
    ~UploadImageCallback() override;
    void done(bool ok, const QString &errorMsg, const QString &url) override;

    int refCount() const { return m_refCount; }

private:
    int m_refCount = 0;
    QPointer<VirovovuArea> m_view;
    int m_pictureId;
};
