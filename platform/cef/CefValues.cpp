/*
 * Holds loosely typed values as a tree and turns such a tree into nested QVariant maps and back. A
 * CefValue carries one type tag plus either a scalar or a counted reference to a list or
 * dictionary, and those containers hold further CefValue pointers, so copying and converting
 * recurse from node to node. Setters and getters share the nodes, and Copy is what makes an
 * independent tree. In the tagged form each node is a map with its kind under "t" and its payload
 * under "v", which lets the reader restore the exact type.
 */
#include "cef/CefValues.h"

#include <cmath>

CefRefPtr<CefValue> CefValue::Create() { return new CefValue(); }

CefRefPtr<CefListValue> CefValue::GetList() const
{
    // The tag vouches for the cast: child_ is kept as the base type, and only SetList pairs
    // VTYPE_LIST with a list.
    return type_ == VTYPE_LIST ? CefRefPtr<CefListValue>(static_cast<CefListValue *>(child_.get())) : nullptr;
}

CefRefPtr<CefDictionaryValue> CefValue::GetDictionary() const
{
    return type_ == VTYPE_DICTIONARY ? CefRefPtr<CefDictionaryValue>(static_cast<CefDictionaryValue *>(child_.get()))
                                     : nullptr;
}

// Every other setter runs this first, so no payload of the previous type survives a change of
// type.
void CefValue::SetNull()
{
    type_ = VTYPE_NULL;
    int_ = 0;
    double_ = 0;
    string_.clear();
    child_ = nullptr;
}
void CefValue::SetBool(bool v) { SetNull(); type_ = VTYPE_BOOL; int_ = v ? 1 : 0; }
void CefValue::SetInt(int v) { SetNull(); type_ = VTYPE_INT; int_ = v; }
void CefValue::SetDouble(double v) { SetNull(); type_ = VTYPE_DOUBLE; double_ = v; }
void CefValue::SetString(const CefString &v) { SetNull(); type_ = VTYPE_STRING; string_ = v; }

void CefValue::SetList(CefRefPtr<CefListValue> v)
{
    SetNull();
    // A null list leaves the value null instead of tagged as a list, so a VTYPE_LIST value has a
    // child that Copy can dereference.
    if (!v)
        return;
    type_ = VTYPE_LIST;
    // The list is shared, not copied: a later change made through the caller's pointer shows up
    // here too.
    child_ = CefRefPtr<CefBaseRefCounted>(v.get());
}

void CefValue::SetDictionary(CefRefPtr<CefDictionaryValue> v)
{
    SetNull();
    if (!v)
        return;
    type_ = VTYPE_DICTIONARY;
    child_ = CefRefPtr<CefBaseRefCounted>(v.get());
}

// Deep copy: containers are rebuilt node by node, so changing the copy leaves this tree alone.
CefRefPtr<CefValue> CefValue::Copy() const
{
    CefRefPtr<CefValue> copy = Create();
    switch (type_) {
    case VTYPE_LIST: copy->SetList(GetList()->Copy()); break;
    case VTYPE_DICTIONARY: {
        CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
        for (const auto &key : GetDictionary()->GetKeys())
            d->SetValue(key, GetDictionary()->GetValue(key)->Copy());
        copy->SetDictionary(d);
        break;
    }
    default:
        copy->type_ = type_;
        copy->int_ = int_;
        copy->double_ = double_;
        copy->string_ = string_;
    }
    return copy;
}

CefRefPtr<CefListValue> CefListValue::Create() { return new CefListValue(); }

bool CefListValue::SetSize(size_t size)
{
    // Growing adds empty slots (null pointers), which GetType reports as VTYPE_INVALID; shrinking
    // drops the values at the end.
    values_.resize(size);
    return true;
}

CefValueType CefListValue::GetType(size_t index) const
{
    return index < values_.size() && values_[index] ? values_[index]->GetType() : VTYPE_INVALID;
}

CefRefPtr<CefValue> CefListValue::GetValue(size_t index) const
{
    return index < values_.size() ? values_[index] : nullptr;
}

CefRefPtr<CefValue> CefListValue::at(size_t index) const
{
    CefRefPtr<CefValue> v = GetValue(index);
    return v ? v : CefValue::Create();
}

CefRefPtr<CefValue> CefListValue::slot(size_t index)
{
    // Writing past the end grows the list: index 4 on a list of 2 makes it 5 long, with slots 2
    // and 3 left empty and slot 4 filled below.
    if (index >= values_.size())
        values_.resize(index + 1);
    if (!values_[index])
        values_[index] = CefValue::Create();
    return values_[index];
}

bool CefListValue::SetValue(size_t index, CefRefPtr<CefValue> value)
{
    // Called only for the growth; the value it may create is replaced on the next line.
    slot(index);
    values_[index] = value ? value : CefValue::Create();
    return true;
}
// These typed setters change the value already in the slot, so holders of its pointer see the
// change, whereas SetValue swaps in another pointer.
bool CefListValue::SetNull(size_t index) { slot(index)->SetNull(); return true; }
bool CefListValue::SetBool(size_t index, bool v) { slot(index)->SetBool(v); return true; }
bool CefListValue::SetInt(size_t index, int v) { slot(index)->SetInt(v); return true; }
bool CefListValue::SetDouble(size_t index, double v) { slot(index)->SetDouble(v); return true; }
bool CefListValue::SetString(size_t index, const CefString &v) { slot(index)->SetString(v); return true; }
bool CefListValue::SetList(size_t index, CefRefPtr<CefListValue> v) { slot(index)->SetList(v); return true; }

CefRefPtr<CefListValue> CefListValue::Copy() const
{
    CefRefPtr<CefListValue> copy = Create();
    for (size_t i = 0; i < values_.size(); ++i)
        copy->SetValue(i, at(i)->Copy());
    return copy;
}

CefRefPtr<CefDictionaryValue> CefDictionaryValue::Create() { return new CefDictionaryValue(); }

// A key stored with a null pointer counts as absent here, though GetKeys still lists it.
bool CefDictionaryValue::HasKey(const CefString &key) const { return GetValue(key) != nullptr; }

CefValueType CefDictionaryValue::GetType(const CefString &key) const
{
    CefRefPtr<CefValue> v = GetValue(key);
    return v ? v->GetType() : VTYPE_INVALID;
}

CefRefPtr<CefValue> CefDictionaryValue::GetValue(const CefString &key) const
{
    // A linear search, so the cost of a lookup grows with the number of keys.
    for (const auto &entry : values_)
        if (entry.first == key)
            return entry.second;
    return nullptr;
}

CefRefPtr<CefListValue> CefDictionaryValue::GetList(const CefString &key) const
{
    CefRefPtr<CefValue> v = GetValue(key);
    // Null means either that the key is missing or that its value is not a list.
    return v ? v->GetList() : nullptr;
}

bool CefDictionaryValue::SetValue(const CefString &key, CefRefPtr<CefValue> value)
{
    for (auto &entry : values_)
        if (entry.first == key) {
            // Replacing in place keeps keys unique and leaves the key at its first position in
            // GetKeys.
            entry.second = value;
            return true;
        }
    values_.emplace_back(key, value);
    return true;
}

bool CefDictionaryValue::SetList(const CefString &key, CefRefPtr<CefListValue> value)
{
    CefRefPtr<CefValue> v = CefValue::Create();
    v->SetList(value);
    return SetValue(key, v);
}

std::vector<CefString> CefDictionaryValue::GetKeys() const
{
    std::vector<CefString> keys;
    for (const auto &entry : values_)
        keys.push_back(entry.first);
    return keys;
}

namespace cefvalue {
namespace {
QVariant tagged(const char *kind, const QVariant &value)
{
    // The int 5, for example, becomes {"t": "i", "v": 5}.
    return QVariantMap {{QStringLiteral("t"), QString::fromLatin1(kind)}, {QStringLiteral("v"), value}};
}
} // namespace

QVariant toTagged(const CefRefPtr<CefValue> &value)
{
    // Empty list slots arrive here as null and still produce an item, so later items keep their
    // index.
    if (!value)
        return tagged("n", QVariant());
    switch (value->GetType()) {
    case VTYPE_BOOL: return tagged("b", value->GetBool());
    case VTYPE_INT: return tagged("i", value->GetInt());
    case VTYPE_DOUBLE: return tagged("d", value->GetDouble());
    case VTYPE_STRING: return tagged("s", QString::fromStdString(value->GetString()));
    case VTYPE_LIST: return toTagged(value->GetList());
    case VTYPE_DICTIONARY: return toTagged(value->GetDictionary());
    default: return tagged("n", QVariant());
    }
}

QVariant toTagged(const CefRefPtr<CefListValue> &list)
{
    QVariantList items;
    // A null list is written as an empty one.
    for (size_t i = 0; list && i < list->GetSize(); ++i)
        items << toTagged(list->GetValue(i));
    return tagged("l", items);
}

QVariant toTagged(const CefRefPtr<CefDictionaryValue> &dictionary)
{
    // QVariantMap sorts by key, so the insertion order of the dictionary is lost in the tagged
    // form.
    QVariantMap members;
    for (const auto &key : dictionary->GetKeys())
        members.insert(QString::fromStdString(key), toTagged(dictionary->GetValue(key)));
    return tagged("o", members);
}

CefRefPtr<CefValue> fromTagged(const QVariant &tagged)
{
    CefRefPtr<CefValue> value = CefValue::Create();
    // A variant that is not a map gives an empty map here, hence an empty kind that matches no
    // branch.
    const QVariantMap map = tagged.toMap();
    const QString kind = map.value(QStringLiteral("t")).toString();
    const QVariant v = map.value(QStringLiteral("v"));
    if (kind == QLatin1String("b")) {
        value->SetBool(v.toBool());
    } else if (kind == QLatin1String("i")) {
        // Only a whole number in the int range stays an int; anything else a sender calls an
        // int is read as the double it is.
        const double d = v.toDouble();
        // The range is tested before the cast because converting an out-of-range double to int is
        // undefined. 7.0 becomes the int 7, while 2.5 and 2147483648 stay doubles; NaN fails the
        // first comparison and stays a double as well.
        if (std::floor(d) == d && d >= -2147483648.0 && d <= 2147483647.0)
            value->SetInt(static_cast<int>(d));
        else
            value->SetDouble(d);
    } else if (kind == QLatin1String("d")) {
        value->SetDouble(v.toDouble());
    } else if (kind == QLatin1String("s")) {
        value->SetString(v.toString().toStdString());
    } else if (kind == QLatin1String("l")) {
        // Takes the whole tagged map rather than v, since listFromTagged checks the kind itself.
        value->SetList(listFromTagged(tagged));
    } else if (kind == QLatin1String("o")) {
        CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
        const QVariantMap members = v.toMap();
        for (auto it = members.begin(); it != members.end(); ++it)
            d->SetValue(it.key().toStdString(), fromTagged(it.value()));
        value->SetDictionary(d);
    }
    // Kind "n" and unknown kinds reach this point with the value as Create made it.
    return value;
}

CefRefPtr<CefListValue> listFromTagged(const QVariant &tagged)
{
    CefRefPtr<CefListValue> list = CefListValue::Create();
    const QVariantMap map = tagged.toMap();
    // Anything not tagged as a list yields an empty list, never null, so callers can use the
    // result unchecked.
    if (map.value(QStringLiteral("t")).toString() != QLatin1String("l"))
        return list;
    const QVariantList items = map.value(QStringLiteral("v")).toList();
    for (int i = 0; i < items.size(); ++i)
        list->SetValue(static_cast<size_t>(i), fromTagged(items.at(i)));
    return list;
}
} // namespace cefvalue
