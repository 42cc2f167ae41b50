#pragma once
// What the room's connection, class and whiteboard sinks share: the controller that hands them
// the room's service and managers, set once the controller has made them.
namespace net {

class MessageController;

class Messager
{
public:
    bool setController(MessageController *controller)
    {
        m_controller = controller;
        return true;
    }

protected:
    ~Messager() = default;

    MessageController *m_controller = nullptr;
};

} // namespace net
