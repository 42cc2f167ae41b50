#pragma once
// Per-class plug-in context; ClientContext creates one for each class it makes current.
#include <QObject>

class PluginContext : public QObject
{
    Q_OBJECT
public:
    // Receives the current user's speaking seconds every 20 s.
    virtual void onSpeakingTime(int seconds);
};
