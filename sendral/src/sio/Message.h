#pragma once
// A socket.io message tree as it travels in event and acknowledgement arguments: integers,
// doubles, strings, binary attachments, arrays, objects (members in ascending byte order of
// their names), booleans and null.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace sio {

class Message;
using MessagePtr = std::shared_ptr<const Message>;
using MessageList = std::vector<MessagePtr>;
using Binary = std::shared_ptr<const std::string>;

class Message
{
public:
    // The numbers are the library's type numbers of a message.
    enum class Type { Integer = 0, Double = 1, String = 2, Binary = 3, Array = 4, Object = 5, Boolean = 6, Null = 7 };
    using Object = std::map<std::string, MessagePtr>;

    static MessagePtr makeInteger(int64_t value);
    static MessagePtr makeDouble(double value);
    static MessagePtr makeString(std::string value);
    static MessagePtr makeBinary(Binary value);
    static MessagePtr makeArray(MessageList value);
    static MessagePtr makeObject(Object value);
    static MessagePtr makeBoolean(bool value);
    static MessagePtr makeNull();

    Type type() const { return Type(value_.index()); }
    // Each accessor requires its type; another type throws std::bad_variant_access.
    int64_t integer() const { return std::get<int64_t>(value_); }
    double number() const { return std::get<double>(value_); }
    const std::string &string() const { return std::get<std::string>(value_); }
    const Binary &binary() const { return std::get<Binary>(value_); }
    const MessageList &array() const { return std::get<MessageList>(value_); }
    const Object &object() const { return std::get<Object>(value_); }
    bool boolean() const { return std::get<bool>(value_); }

protected:
    using Value = std::variant<int64_t, double, std::string, Binary, MessageList, Object, bool, std::monostate>;
    explicit Message(Value value) : value_(std::move(value)) {}

private:
    static MessagePtr make(Value value);

    Value value_;
};

} // namespace sio
