#pragma once
// The business request of a small class's group list, made each time the classroom is ready.
#include "adapter/business/DefaultBusinessService.h"
#include "adapter/business/ResultStatus.h"

// A reply whose "status" is "ok" goes whole to SmallClassGroupManager::parseGroupMessage; any
// other gives code 2 and "parse error".
struct SmallGroupClassInfoResult : ResultStatus
{
    void parse(const QString &text) override;
};

class SmallClassGroupService : public DefaultBusinessService
{
    Q_OBJECT
public:
    // Created on first use; kept until the process ends.
    static SmallClassGroupService *instance();

    // Blocking GET of the current class's list, at most 10 s. The grouping is emptied first, so a
    // failed or timed-out request leaves the class without groups.
    SmallGroupClassInfoResult getGroupInfo();

private:
    using DefaultBusinessService::DefaultBusinessService;
};
