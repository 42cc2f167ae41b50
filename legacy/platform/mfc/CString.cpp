/*
 * Defines the CStringT members for both character types over a standard string, m_s. Case changes
 * and caseless comparison go through QString; the rest works on m_s directly. Most searches rely
 * on npos being turned into the string's length, so "not found" means "up to the end". GetBuffer
 * lends out the storage itself, and ReleaseBuffer must follow to set the real length again.
 */
#include "mfc/CString.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace {

// A fixed ASCII set, independent of the locale, so a no-break space is not trimmed.
template <typename CharT>
bool isSpace(CharT c)
{
    return c == CharT(' ') || c == CharT('\t') || c == CharT('\n') || c == CharT('\r') || c == CharT('\v') || c == CharT('\f');
}

QString toQ(const std::wstring &s)
{
    return QString::fromStdWString(s);
}
// Narrow text is read as UTF-8; bytes that are not valid UTF-8 become replacement characters in
// the QString.
QString toQ(const std::string &s)
{
    return QString::fromUtf8(s.data(), int(s.size()));
}

} // namespace

template <typename CharT>
QString CStringT<CharT>::toQString() const
{
    return toQ(m_s);
}

template <typename CharT>
int CStringT<CharT>::Compare(const CharT *other) const
{
    const int c = m_s.compare(other ? other : emptyText());
    // compare() may return any number of the right sign; callers get exactly -1, 0 or 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

template <typename CharT>
int CStringT<CharT>::CompareNoCase(const CharT *other) const
{
    const QString a = toQ(m_s).toCaseFolded();
    const QString b = toQ(String(other ? other : emptyText())).toCaseFolded();
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

template <typename CharT>
int CStringT<CharT>::Replace(const CharT *oldText, const CharT *newText)
{
    // An empty pattern matches at every position, so the loop below would never end.
    if (!oldText || !*oldText)
        return 0;
    // Copies, because the arguments may point into m_s, which the loop changes.
    const String from(oldText);
    const String to(newText ? newText : emptyText());
    int count = 0;
    // The search resumes after the inserted text, so new text is not replaced again: "a" to "aa"
    // turns "aba" into "aabaa" and counts 2.
    for (size_t pos = m_s.find(from); pos != String::npos; pos = m_s.find(from, pos + to.size())) {
        m_s.replace(pos, from.size(), to);
        ++count;
    }
    return count;
}

template <typename CharT>
int CStringT<CharT>::Replace(CharT oldCh, CharT newCh)
{
    int count = 0;
    for (CharT &c : m_s) {
        if (c == oldCh) {
            c = newCh;
            ++count;
        }
    }
    return count;
}

template <typename CharT>
int CStringT<CharT>::Remove(CharT ch)
{
    const size_t before = m_s.size();
    // std::remove just moves the kept characters forward; erase then cuts off the leftover tail.
    m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
    return int(before - m_s.size());
}

template <typename CharT>
int CStringT<CharT>::Insert(int index, const CharT *text)
{
    // A negative index inserts at the front and one past the end appends.
    index = std::max(0, std::min(index, GetLength()));
    if (text)
        m_s.insert(size_t(index), text);
    return GetLength();
}

template <typename CharT>
int CStringT<CharT>::Delete(int index, int count)
{
    // erase stops at the end of the string, so Delete(3, 10) on "hello" leaves "hel" and returns
    // 3. An index out of range changes nothing.
    if (index >= 0 && index < GetLength() && count > 0)
        m_s.erase(size_t(index), size_t(count));
    return GetLength();
}

template <typename CharT>
CStringT<CharT> &CStringT<CharT>::MakeUpper()
{
    // Upper-casing can change the length ("ß" becomes "SS"), so the whole text is replaced instead
    // of being changed in place.
    m_s = fromQString(toQ(m_s).toUpper());
    return *this;
}

template <typename CharT>
CStringT<CharT> &CStringT<CharT>::MakeLower()
{
    m_s = fromQString(toQ(m_s).toLower());
    return *this;
}

template <typename CharT>
CStringT<CharT> &CStringT<CharT>::MakeReverse()
{
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}

template <typename CharT>
CStringT<CharT> &CStringT<CharT>::TrimLeft()
{
    size_t i = 0;
    while (i < m_s.size() && isSpace(m_s[i]))
        ++i;
    m_s.erase(0, i);
    return *this;
}

template <typename CharT>
CStringT<CharT> &CStringT<CharT>::TrimLeft(const CharT *chars)
{
    // When the string consists entirely of `chars` the search gives npos, and min turns that into
    // the full length.
    if (chars)
        m_s.erase(0, std::min(m_s.find_first_not_of(chars), m_s.size()));
    return *this;
}

template <typename CharT>
CStringT<CharT> &CStringT<CharT>::TrimLeft(CharT ch)
{
    // The added null makes a one-character set. A ch of 0 gives an empty set, which trims nothing.
    const CharT chars[2] = {ch, 0};
    return TrimLeft(chars);
}

template <typename CharT>
CStringT<CharT> &CStringT<CharT>::TrimRight()
{
    size_t n = m_s.size();
    while (n > 0 && isSpace(m_s[n - 1]))
        --n;
    m_s.erase(n);
    return *this;
}

template <typename CharT>
CStringT<CharT> &CStringT<CharT>::TrimRight(const CharT *chars)
{
    if (chars) {
        const size_t last = m_s.find_last_not_of(chars);
        // npos means there is no character to keep, so the string is emptied.
        m_s.erase(last == String::npos ? 0 : last + 1);
    }
    return *this;
}

template <typename CharT>
CStringT<CharT> &CStringT<CharT>::TrimRight(CharT ch)
{
    const CharT chars[2] = {ch, 0};
    return TrimRight(chars);
}

// Call repeatedly with the same `start` until it becomes -1. For "a,,b" split at ",", the first
// call returns "a" and sets start to 2; the second skips the extra comma, returns "b" and sets 5;
// the third finds 5 past the end and sets -1. Runs of delimiters thus give no empty tokens.
template <typename CharT>
CStringT<CharT> CStringT<CharT>::Tokenize(const CharT *delimiters, int &start) const
{
    if (start < 0 || start >= GetLength()) {
        start = -1;
        return CStringT();
    }
    if (!delimiters || !*delimiters) {
        CStringT out(m_s.substr(size_t(start)));
        // One past the length, so the next call ends the loop.
        start = GetLength() + 1;
        return out;
    }
    const size_t first = m_s.find_first_not_of(delimiters, size_t(start));
    if (first == String::npos) {
        start = -1;
        return CStringT();
    }
    size_t end = m_s.find_first_of(delimiters, first);
    if (end == String::npos)
        end = m_s.size();
    start = int(end) + 1;
    return CStringT(m_s.substr(first, end - first));
}

template <typename CharT>
CStringT<CharT> CStringT<CharT>::SpanIncluding(const CharT *chars) const
{
    if (!chars)
        return CStringT();
    return CStringT(m_s.substr(0, std::min(m_s.find_first_not_of(chars), m_s.size())));
}

template <typename CharT>
CStringT<CharT> CStringT<CharT>::SpanExcluding(const CharT *chars) const
{
    // Nothing to stop at, so the whole text is returned, whereas SpanIncluding returns an empty
    // string for null.
    if (!chars)
        return *this;
    return CStringT(m_s.substr(0, std::min(m_s.find_first_of(chars), m_s.size())));
}

template <typename CharT>
CharT *CStringT<CharT>::GetBuffer(int minLength)
{
    // Never shorter than the present text, which therefore survives. Added room is filled with
    // nulls, so ReleaseBuffer can find the end of the text. The pointer holds until the string is
    // next changed.
    const int length = std::max(minLength, GetLength());
    m_s.resize(size_t(length));
    m_bufferLength = length;
    return &m_s[0];
}

template <typename CharT>
CharT *CStringT<CharT>::GetBufferSetLength(int length)
{
    CharT *buffer = GetBuffer(std::max(0, length));
    // GetBuffer may have kept a longer text, so this cuts to the exact length. Shrinking does not
    // move the storage, and `buffer` stays valid.
    m_s.resize(size_t(std::max(0, length)));
    return buffer;
}

template <typename CharT>
void CStringT<CharT>::ReleaseBuffer(int newLength)
{
    // The text ends at its first null unless a length is given; never past the buffer.
    size_t n = 0;
    if (newLength < 0) {
        while (n < m_s.size() && m_s[n] != CharT(0))
            ++n;
    } else {
        n = std::min(size_t(newLength), m_s.size());
    }
    m_s.resize(n);
    // -1 marks that no buffer is lent out.
    m_bufferLength = -1;
}

// The member bodies are visible just here, so these two lines make the code that other sources
// link to. Another character type would need its own line.
template class CStringT<wchar_t>;
template class CStringT<char>;
