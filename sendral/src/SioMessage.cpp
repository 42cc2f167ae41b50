#include "SioMessage.h"

#include "CJsonText.h"

#include <typeinfo>

namespace sendral {

SioMessageListItem *makeSioMessageList(const sio::MessageList &messages)
{
    SioMessageListItem *head = nullptr;
    SioMessageListItem **tail = &head;
    for (const sio::MessagePtr &m : messages) {
        *tail = new SioMessageListItem{new SioMessage(m), nullptr};
        tail = &(*tail)->next;
    }
    return head;
}

void SioMessage::setBool(bool value)
{
    message_ = sio::Message::makeBoolean(value);
}

void SioMessage::setArray(const SioMessageListItem *head)
{
    sio::MessageList items;
    for (const SioMessageListItem *node = head; node; node = node->next) {
        if (node->message && node->message->message_)
            items.push_back(node->message->message_);
    }
    message_ = sio::Message::makeArray(std::move(items));
}

void SioMessage::setBinary(std::shared_ptr<const std::string> value)
{
    message_ = sio::Message::makeBinary(std::move(value));
}

void SioMessage::setString(const std::string &value)
{
    message_ = sio::Message::makeString(value);
}

void SioMessage::setDouble(double value)
{
    message_ = sio::Message::makeDouble(value);
}

void SioMessage::setInt(int32_t value)
{
    message_ = sio::Message::makeInteger(int64_t(value));
}

int SioMessage::getType() const
{
    return message_ ? int(message_->type()) : int(sio::Message::Type::Null);
}

bool SioMessage::isInt() const
{
    return is(sio::Message::Type::Integer);
}

bool SioMessage::isDouble() const
{
    return is(sio::Message::Type::Double);
}

bool SioMessage::isString() const
{
    return is(sio::Message::Type::String);
}

bool SioMessage::isBinary() const
{
    return is(sio::Message::Type::Binary);
}

bool SioMessage::isArray() const
{
    return is(sio::Message::Type::Array);
}

bool SioMessage::isObject() const
{
    return is(sio::Message::Type::Object);
}

bool SioMessage::isBool() const
{
    return is(sio::Message::Type::Boolean);
}

bool SioMessage::isNull() const
{
    return !message_ || message_->type() == sio::Message::Type::Null;
}

int64_t SioMessage::getInt() const
{
    if (!isInt())
        throw std::bad_typeid();
    return message_->integer();
}

double SioMessage::getDouble() const
{
    if (!isDouble())
        throw std::bad_typeid();
    return message_->number();
}

std::string SioMessage::getString() const
{
    if (isString())
        return message_->string();
    if (!isObject())
        throw std::bad_typeid();
    std::string text;
    appendCJsonValue(text, *message_, false);
    return text;
}

std::shared_ptr<const std::string> SioMessage::getBinary() const
{
    if (!isBinary())
        throw std::bad_typeid();
    return message_->binary();
}

SioMessageListItem *SioMessage::getArray() const
{
    if (!isArray())
        throw std::bad_typeid();
    return makeSioMessageList(message_->array());
}

bool SioMessage::getBool() const
{
    if (!isBool())
        throw std::bad_typeid();
    return message_->boolean();
}

void SioMessage::freeList(SioMessageListItem *head) const
{
    while (head) {
        SioMessageListItem *next = head->next;
        delete head->message;
        delete head;
        head = next;
    }
}

} // namespace sendral
