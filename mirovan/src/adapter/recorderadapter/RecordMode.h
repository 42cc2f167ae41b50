#pragma once
// How a class is recorded. The class control chooses the mode; the recorders announce the mode
// they started or stopped, so the type lives with them.
enum RecordMode {
    NoRecord = 0,
    LocalObsRecord = 1,
    ServerDocumentRecord = 2,
    ServerCompositeRecord = 3,
    ServerObsRecord = 4,
};
