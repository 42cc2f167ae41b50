/*
 * Wraps one std::basic_string in the calling style of MFC: int lengths and indexes, and -1 for no
 * match. The inline members clamp or check their arguments before these reach the standard string,
 * which would throw or misbehave on them. Text of the other width comes in through convert, and
 * the Format family hands its argument list to the shared formatter. The longer editing members
 * are only declared here and come from the instantiations named at the end.
 */
#pragma once
// MFC's string class: CStringW (CString, TCHAR text) and CStringA (narrow, UTF-8). Format and
// AppendFormat use the one Windows-rules formatter (mfc/WinFormat.h). A CString is no
// trivially copyable object: pass GetString() (or the LPCTSTR conversion) to a "%s".
#include "mfc/Bstr.h"
#include "mfc/WinFormat.h"
#include "win/WinDef.h"

#include <QString>

#include <cstdarg>
#include <string>
#include <type_traits>

template <typename CharT>
class CStringT
{
public:
    using XCHAR = CharT;
    using PCXSTR = const CharT *;
    using String = std::basic_string<CharT>;

    CStringT() = default;
    // std::basic_string must not be built from a null pointer, so null is swapped for an empty
    // text. The constructor is implicit, which lets a plain literal stand where a CStringT is
    // expected.
    CStringT(const CharT *text) : m_s(text ? text : emptyText()) {}
    CStringT(const CharT *text, int length) : m_s(text && length > 0 ? String(text, size_t(length)) : String()) {}
    // A negative repeat would become a huge count once cast to size_t, so it is turned into zero
    // and gives empty text.
    CStringT(CharT ch, int repeat = 1) : m_s(size_t(repeat > 0 ? repeat : 0), ch) {}
    CStringT(const String &text) : m_s(text) {}
    // Text of the other width converts (narrow text is UTF-8).
    template <typename OtherT, typename = std::enable_if_t<!std::is_same<OtherT, CharT>::value
                                                           && (std::is_same<OtherT, char>::value
                                                               || std::is_same<OtherT, wchar_t>::value)>>
    CStringT(const OtherT *text) : m_s(convert(text))
    {
    }
    // Only the pointer of the other string is handed on, so the conversion ends at its first null
    // character.
    template <typename OtherT, typename = std::enable_if_t<!std::is_same<OtherT, CharT>::value>>
    CStringT(const CStringT<OtherT> &other) : m_s(convert(other.GetString()))
    {
    }
    explicit CStringT(const QString &text) : m_s(fromQString(text)) {}

    // Counts CharT units, not letters: an é in a CStringA is two UTF-8 bytes and counts as 2.
    int GetLength() const { return int(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    const CharT *GetString() const { return m_s.c_str(); }
    // The pointer belongs to this object and stays good only until the text changes or the object
    // is destroyed.
    operator const CharT *() const { return m_s.c_str(); }
    CharT GetAt(int i) const { return i >= 0 && i < GetLength() ? m_s[size_t(i)] : CharT(0); }
    void SetAt(int i, CharT ch)
    {
        if (i >= 0 && i < GetLength())
            m_s[size_t(i)] = ch;
    }
    CharT operator[](int i) const { return GetAt(i); }
    const String &str() const { return m_s; }
    QString toQString() const;

    CStringT &operator=(const CharT *text)
    {
        m_s = text ? text : emptyText();
        return *this;
    }
    CStringT &operator+=(const CStringT &other)
    {
        m_s += other.m_s;
        return *this;
    }
    CStringT &operator+=(const CharT *text)
    {
        if (text)
            m_s += text;
        return *this;
    }
    CStringT &operator+=(CharT ch)
    {
        m_s.push_back(ch);
        return *this;
    }
    void Append(const CharT *text, int length)
    {
        if (text && length > 0)
            m_s.append(text, size_t(length));
    }
    void AppendChar(CharT ch) { m_s.push_back(ch); }

    friend CStringT operator+(const CStringT &a, const CStringT &b) { return CStringT(a.m_s + b.m_s); }
    friend CStringT operator+(const CStringT &a, const CharT *b) { return CStringT(a.m_s + (b ? b : emptyText())); }
    friend CStringT operator+(const CharT *a, const CStringT &b) { return CStringT((a ? a : emptyText()) + b.m_s); }
    friend CStringT operator+(const CStringT &a, CharT b) { return CStringT(a.m_s + b); }
    friend bool operator==(const CStringT &a, const CStringT &b) { return a.m_s == b.m_s; }
    // An exact match for a pointer operand, so that comparing with a literal compares characters
    // and not the addresses the pointer conversion would offer. A null operand equals an empty
    // string.
    friend bool operator==(const CStringT &a, const CharT *b) { return a.m_s == (b ? b : emptyText()); }
    friend bool operator==(const CharT *a, const CStringT &b) { return b == a; }
    friend bool operator!=(const CStringT &a, const CStringT &b) { return a.m_s != b.m_s; }
    friend bool operator!=(const CharT *a, const CStringT &b) { return !(b == a); }
    friend bool operator!=(const CStringT &a, const CharT *b) { return !(a == b); }
    friend bool operator<(const CStringT &a, const CStringT &b) { return a.m_s < b.m_s; }

    // <0, 0, >0 as in wcscmp; CompareNoCase folds letters of every script.
    int Compare(const CharT *other) const;
    int CompareNoCase(const CharT *other) const;

    void Format(const CharT *format, ...)
    {
        va_list args;
        va_start(args, format);
        FormatV(format, args);
        va_end(args);
    }
    void AppendFormat(const CharT *format, ...)
    {
        va_list args;
        va_start(args, format);
        m_s += mfc::formatWindowsV(format, args);
        va_end(args);
    }
    // The new text is complete before it replaces the old one, so an argument may point into this
    // same string, as in s.Format(L"%s!", s.GetString()).
    void FormatV(const CharT *format, va_list args) { m_s = mfc::formatWindowsV(format, args); }

    CStringT Left(int count) const { return CStringT(m_s.substr(0, size_t(clampCount(count)))); }
    CStringT Right(int count) const
    {
        // clampCount keeps n within the length, so the subtraction cannot wrap: Right(2) of "abc"
        // starts at 3 - 2 = 1 and gives "bc", and Right(9) gives the whole text.
        const int n = clampCount(count);
        return CStringT(m_s.substr(m_s.size() - size_t(n)));
    }
    CStringT Mid(int first) const { return Mid(first, GetLength()); }
    CStringT Mid(int first, int count) const
    {
        // substr throws when its start lies past the end, hence the clamp to the length; a count
        // that runs too far is cut by substr itself. For "abc", Mid(1, 10) gives "bc", and Mid(5,
        // 2) starts at 3 and is empty.
        first = first < 0 ? 0 : (first > GetLength() ? GetLength() : first);
        count = count < 0 ? 0 : count;
        return CStringT(m_s.substr(size_t(first), size_t(count)));
    }

    // Index of the first match at or after `start`, -1 when none.
    int Find(CharT ch, int start = 0) const { return found(start < 0 ? String::npos : m_s.find(ch, size_t(start))); }
    int Find(const CharT *text, int start = 0) const
    {
        return text && start >= 0 && start <= GetLength() ? found(m_s.find(text, size_t(start))) : -1;
    }
    int ReverseFind(CharT ch) const { return found(m_s.rfind(ch)); }
    int FindOneOf(const CharT *chars) const { return chars ? found(m_s.find_first_of(chars)) : -1; }

    // The number of replacements.
    int Replace(const CharT *oldText, const CharT *newText);
    int Replace(CharT oldCh, CharT newCh);
    int Remove(CharT ch);
    int Insert(int index, const CharT *text);
    int Insert(int index, CharT ch)
    {
        const CharT text[2] = {ch, 0};
        return Insert(index, text);
    }
    int Delete(int index, int count = 1);

    CStringT &MakeUpper();
    CStringT &MakeLower();
    CStringT &MakeReverse();
    CStringT &Trim() { return TrimRight().TrimLeft(); }
    CStringT &Trim(const CharT *chars) { return TrimRight(chars).TrimLeft(chars); }
    CStringT &Trim(CharT ch) { return TrimRight(ch).TrimLeft(ch); }
    CStringT &TrimLeft();
    CStringT &TrimLeft(const CharT *chars);
    CStringT &TrimLeft(CharT ch);
    CStringT &TrimRight();
    CStringT &TrimRight(const CharT *chars);
    CStringT &TrimRight(CharT ch);

    // The next token after `start` split at any of `delimiters` (empty tokens skipped); `start`
    // moves past it, and becomes -1 with an empty result at the end.
    CStringT Tokenize(const CharT *delimiters, int &start) const;
    CStringT SpanIncluding(const CharT *chars) const;
    CStringT SpanExcluding(const CharT *chars) const;

    // A writable buffer of at least minLength characters plus a terminator; ReleaseBuffer takes
    // the new length (-1: up to the first null).
    CharT *GetBuffer(int minLength = 0);
    CharT *GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    // Reserves room without changing the length. A negative value is raised to zero, since cast to
    // size_t it would ask for more than a string can hold.
    void Preallocate(int length) { m_s.reserve(size_t(length > 0 ? length : 0)); }

    // A system string with the text, which the caller frees.
    BSTR AllocSysString() const
    {
        if constexpr (std::is_same<CharT, wchar_t>::value) {
            return SysAllocStringLen(m_s.c_str(), UINT(m_s.size()));
        } else {
            // The count passed on must be that of the widened text: the two bytes of é become one
            // wide character. Passing a count at all keeps embedded nulls in the result.
            const std::wstring w = mfc::widen(m_s.c_str(), int(m_s.size()));
            return SysAllocStringLen(w.c_str(), UINT(w.size()));
        }
    }

private:
    // A literal has a fixed character type, so the empty text is an array of CharT; being static,
    // its address outlives each call.
    static const CharT *emptyText()
    {
        static const CharT empty[1] = {0};
        return empty;
    }
    // The branch has to be chosen at compile time, because widen returns a wide string that cannot
    // initialise a narrow one. Both paths give empty text for null.
    static String convert(const char *text)
    {
        if constexpr (std::is_same<CharT, char>::value)
            return text ? String(text) : String();
        else
            return mfc::widen(text);
    }
    static String convert(const wchar_t *text)
    {
        if constexpr (std::is_same<CharT, wchar_t>::value)
            return text ? String(text) : String();
        else
            return mfc::narrow(text);
    }
    static String fromQString(const QString &text)
    {
        if constexpr (std::is_same<CharT, wchar_t>::value)
            return text.toStdWString();
        else
            return text.toStdString();
    }
    int clampCount(int count) const { return count < 0 ? 0 : (count > GetLength() ? GetLength() : count); }
    static int found(size_t pos) { return pos == String::npos ? -1 : int(pos); }

    String m_s;
    int m_bufferLength = -1; // while a buffer is out: its length
};

using CStringW = CStringT<wchar_t>;
using CStringA = CStringT<char>;
using CString = CStringW;

// Tells each including source that these two are instantiated elsewhere, which is where members
// without a body above, such as Replace and Tokenize, come from.
extern template class CStringT<wchar_t>;
extern template class CStringT<char>;
