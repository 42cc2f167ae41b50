#pragma once
// The business request of a large group class: a student's client asks, once the classroom is
// joined, which group it belongs to.
#include "adapter/business/DefaultBusinessService.h"
#include "adapter/business/ResultStatus.h"

// {"status":..,"message":..,"data":{"group":{"group_id":..,"group_name":..,"flag":..}}}; the
// texts stay empty when absent.
struct GroupInfoResult : ResultStatus
{
    void parseMap(const QVariantMap &data) override; // reads the "group" of the reply's "data"
    void parse(const QString &text) override;

    QString group_id;
    QString group_name;
    QString flag; // "0": the student has no partner yet
};

class LargeGroupClassService : public DefaultBusinessService
{
    Q_OBJECT
public:
    // Created on first use; kept until the process ends.
    static LargeGroupClassService *instance();

    // Blocking POST with a 10 s time-out: 4 without a reply, 3 for a failed one, 2 with
    // "parse error" for a body that is no JSON object.
    GroupInfoResult getGroupInfo(const QString &lessonId, const QString &token);

private:
    using DefaultBusinessService::DefaultBusinessService;
};
