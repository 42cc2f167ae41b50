/*
 * Holds the typed data that travels between the browser and a page's script. A CefValue is one
 * scalar or one nested container; lists keep such values by index and dictionaries by string key,
 * so the three types together form a tree. On the way out, message arguments and the creation data
 * go through toTagged. On the way in, listFromTagged rebuilds a list, which the browser reads by
 * index or copies into a process message.
 */
#pragma once
// Typed values of the browser's messages and creation data. An int and a double stay apart, as
// the page made them.
#include "cef/CefBase.h"

#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

enum cef_value_type_t { VTYPE_INVALID, VTYPE_NULL, VTYPE_BOOL, VTYPE_INT, VTYPE_DOUBLE, VTYPE_STRING,
                        VTYPE_BINARY, VTYPE_DICTIONARY, VTYPE_LIST };
using CefValueType = cef_value_type_t;

// Declared ahead because CefValue refers to both containers before they are defined.
class CefListValue;
class CefDictionaryValue;

// One value: null, bool, int, double, string, list or dictionary.
class CefValue : public CefBaseRefCounted
{
public:
    static CefRefPtr<CefValue> Create();
    CefValueType GetType() const { return type_; }
    bool GetBool() const { return type_ == VTYPE_BOOL && int_; }
    // A value of another kind also reads as 0, so check GetType() where a stored 0 matters.
    int GetInt() const { return type_ == VTYPE_INT ? int_ : 0; }
    // Widening goes one way: an int 3 reads here as 3.0, but a double 3.0 gives 0 from GetInt().
    double GetDouble() const { return type_ == VTYPE_DOUBLE ? double_ : type_ == VTYPE_INT ? int_ : 0.0; }
    CefString GetString() const { return type_ == VTYPE_STRING ? string_ : CefString(); }
    CefRefPtr<CefListValue> GetList() const;
    CefRefPtr<CefDictionaryValue> GetDictionary() const;
    void SetNull();
    void SetBool(bool v);
    void SetInt(int v);
    void SetDouble(double v);
    void SetString(const CefString &v);
    void SetList(CefRefPtr<CefListValue> v);
    void SetDictionary(CefRefPtr<CefDictionaryValue> v);
    CefRefPtr<CefValue> Copy() const;

private:
    CefValueType type_ = VTYPE_NULL;
    // Backs both bool and int. type_ tells them apart, so an int 1 still gives false from
    // GetBool().
    int int_ = 0;
    double double_ = 0;
    CefString string_;
    CefRefPtr<CefBaseRefCounted> child_;
    IMPLEMENT_REFCOUNTING(CefValue);
};

class CefListValue : public CefBaseRefCounted
{
public:
    static CefRefPtr<CefListValue> Create();
    size_t GetSize() const { return values_.size(); }
    bool SetSize(size_t size);
    CefValueType GetType(size_t index) const;
    CefRefPtr<CefValue> GetValue(size_t index) const;
    bool GetBool(size_t index) const { return at(index)->GetBool(); }
    int GetInt(size_t index) const { return at(index)->GetInt(); }
    double GetDouble(size_t index) const { return at(index)->GetDouble(); }
    CefString GetString(size_t index) const { return at(index)->GetString(); }
    CefRefPtr<CefListValue> GetList(size_t index) const { return at(index)->GetList(); }
    bool SetValue(size_t index, CefRefPtr<CefValue> value);
    bool SetNull(size_t index);
    bool SetBool(size_t index, bool v);
    bool SetInt(size_t index, int v);
    bool SetDouble(size_t index, double v);
    bool SetString(size_t index, const CefString &v);
    bool SetList(size_t index, CefRefPtr<CefListValue> v);
    CefRefPtr<CefListValue> Copy() const;

private:
    // The typed getters dereference the result unchecked, so it must not be null. The browser's
    // "__autoresize" branch reads indexes 0 and 1 without asking for the size.
    CefRefPtr<CefValue> at(size_t index) const;
    CefRefPtr<CefValue> slot(size_t index);
    std::vector<CefRefPtr<CefValue>> values_;
    IMPLEMENT_REFCOUNTING(CefListValue);
};

class CefDictionaryValue : public CefBaseRefCounted
{
public:
    static CefRefPtr<CefDictionaryValue> Create();
    bool HasKey(const CefString &key) const;
    CefValueType GetType(const CefString &key) const;
    CefRefPtr<CefValue> GetValue(const CefString &key) const;
    CefRefPtr<CefListValue> GetList(const CefString &key) const;
    bool SetValue(const CefString &key, CefRefPtr<CefValue> value);
    bool SetList(const CefString &key, CefRefPtr<CefListValue> value);
    std::vector<CefString> GetKeys() const;

private:
    // A vector of pairs does not itself keep keys unique; whatever adds an entry has to look for
    // the key first.
    std::vector<std::pair<CefString, CefRefPtr<CefValue>>> values_;
    IMPLEMENT_REFCOUNTING(CefDictionaryValue);
};

// The message form of values between the layer and the page: every value carries its kind
// ("n", "b", "i", "d", "s", "l", "o"), so an int never turns into a double on the way.
namespace cefvalue {
QVariant toTagged(const CefRefPtr<CefValue> &value);
QVariant toTagged(const CefRefPtr<CefListValue> &list);
// The browser writes this result into its injected script through QJsonDocument, so it may hold
// only what JSON can express.
QVariant toTagged(const CefRefPtr<CefDictionaryValue> &dictionary);
CefRefPtr<CefValue> fromTagged(const QVariant &tagged);
// The browser uses the returned list without a null check, on arguments that come from page
// script.
CefRefPtr<CefListValue> listFromTagged(const QVariant &tagged);
} // namespace cefvalue
