#pragma once
// What a courseware page's native object (KVRDocJSSDK) hands to the class kind above it: the
// messages the page sends. The class's plug-in context implements it; the object guards its
// pointer through the context's QObject, as the context goes with its class. Main thread only.
#include <QString>

class DocPageContext
{
public:
    virtual ~DocPageContext() = default;
    // A message a courseware page sent through the document bridge.
    virtual void onDocPrivateMessage(QString msg, QString body) = 0;
};
