#pragma once
// The class manager's sink of one room: the enter result becomes the message service's
// onEnterRoomCompleted, member publications the notify manager's member reports; leave answers,
// forced leaves and class closes are only logged.
#include "net/Messager.h"
#include "parlo/CClassMgr.h"

#include <QObject>

namespace net {

using parlo::IClassSink;

class ClassMessager : public QObject, public IClassSink, public Messager
{
    Q_OBJECT
public:
    explicit ClassMessager(QObject *parent = nullptr) : QObject(parent) {}

    int OnEnterClass(parlo::ClassEnter_S2C *result) override;
    int OnClassPubMem(parlo::ClassPubMem_S2C *notice) override;
    int OnLeaveClassRsp(parlo::ClassLeave_S2C *result) override;
    int OnForceLeaveClass(parlo::ClassForceLeave *notice) override;
    int OnCloseClassNotify(parlo::ClassClose *notice) override;
};

} // namespace net
