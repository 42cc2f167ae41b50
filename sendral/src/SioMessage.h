#pragma once
// The channel's view of a socket.io message delivered by the client: a shared message tree
// (possibly null) with typed getters, and the singly linked lists in which acknowledgement
// arguments and array elements are handed over.
#include "sio/Message.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sendral {

class SioMessage;

// One node of a list; the list's owner frees it with SioMessage::freeList.
struct SioMessageListItem
{
    SioMessage *message = nullptr;
    SioMessageListItem *next = nullptr;
};

class SioMessage
{
public:
    SioMessage() = default;
    explicit SioMessage(sio::MessagePtr message) : message_(std::move(message)) {}
    virtual ~SioMessage() = default;

    virtual void setBool(bool value);
    // An array of the items' messages in list order; items without a message are skipped.
    virtual void setArray(const SioMessageListItem *head);
    virtual void setBinary(std::shared_ptr<const std::string> value);
    virtual void setString(const std::string &value);
    virtual void setDouble(double value);
    virtual void setInt(int32_t value);

    // 0 integer, 1 double, 2 string, 3 binary, 4 array, 5 object, 6 boolean, 7 null (also
    // when no message is held).
    virtual int getType() const;
    virtual bool isInt() const;
    virtual bool isDouble() const;
    virtual bool isString() const;
    virtual bool isBinary() const;
    virtual bool isArray() const;
    virtual bool isObject() const;
    virtual bool isBool() const;
    virtual bool isNull() const;

    // Each getter throws std::bad_typeid when the message has another type.
    virtual int64_t getInt() const;
    virtual double getDouble() const;
    // A string's value, or an object's compact JSON text (members in name order, binary
    // members left out, binary array elements as {}).
    virtual std::string getString() const;
    virtual std::shared_ptr<const std::string> getBinary() const;
    // A new list with one new message per element; null for an empty array.
    virtual SioMessageListItem *getArray() const;
    virtual bool getBool() const;
    // Deletes every node of the list and its message.
    virtual void freeList(SioMessageListItem *head) const;

    const sio::MessagePtr &message() const { return message_; }

private:
    bool is(sio::Message::Type type) const { return message_ && message_->type() == type; }

    sio::MessagePtr message_;
};

// A new list of messages, in order; null when there are none.
SioMessageListItem *makeSioMessageList(const sio::MessageList &messages);

} // namespace sendral
