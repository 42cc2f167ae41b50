#pragma once
// Process-wide responder session over signalling.
#include <QObject>

class DefaultResponderSession : public QObject
{
    Q_OBJECT
public:
    // Creates the session once; it lives until the process ends.
    static void createInstance();
    static DefaultResponderSession *instance();

private:
    DefaultResponderSession() = default;
};
