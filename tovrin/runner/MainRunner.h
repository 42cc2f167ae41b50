#pragma once
// The base of the runners: one per process, chosen by the action; a runner hands weak
// references of itself to the downloaders and upgraders it starts.
#include <QObject>

#include <memory>

namespace runner {

class MainRunner : public QObject, public std::enable_shared_from_this<MainRunner>
{
    Q_OBJECT
public:
    virtual bool initialize() = 0;
    virtual int run() = 0;
};

// A new runner for the action word, or null; the caller owns it.
std::shared_ptr<MainRunner> createMainRunner(const QString &action);

} // namespace runner
