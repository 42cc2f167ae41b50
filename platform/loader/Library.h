#pragma once
// A library loaded at run time by its Windows name, as LoadLibrary, GetProcAddress and
// FreeLibrary are used on Windows: "x.dll" is libx.so in the running program's folder (never
// searched for elsewhere), functions are found by name or by ordinal (the library's
// OrdinalTable). Errors are logged once with the library's path and answered with null.
#include "loader/OrdinalTable.h"

#include <QString>

namespace loader {

// "agora_rtc_sdk.dll" (or "agora_rtc_sdk") -> "<program folder>/libagora_rtc_sdk.so"; empty for a
// name with a folder part.
QString libraryPath(const QString &windowsName);

// A module of our own kept in the folder of the library that holds `anchor` (any function or
// object of it): loaded once per call site's need with its symbols kept to itself and never
// unloaded (the engines behind such modules cannot be taken out of a running process), and its
// entry function `entry`; null, logged under `who`, when either is missing.
void *moduleEntry(const void *anchor, const char *fileName, const char *entry, const char *who);

class Library
{
public:
    Library() = default;
    explicit Library(const QString &windowsName) { load(windowsName); }
    ~Library();
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    // Loads the library beside the program; false (logged) when it is missing or cannot load.
    bool load(const QString &windowsName);
    bool isLoaded() const { return m_handle != nullptr; }
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }

    // A function by its exported name, or null.
    void *resolve(const char *name);
    // The function of export number `ordinal` (1-based), or null when the library has no
    // ordinal table or the number is outside it.
    ExportedFunction resolveOrdinal(int ordinal);
    template <typename Fn>
    Fn ordinal(int number)
    {
        return reinterpret_cast<Fn>(resolveOrdinal(number));
    }

    // Drops this handle; the library stays mapped while another handle (or a link) holds it.
    void unload();

private:
    void *m_handle = nullptr;
    QString m_path;
    QString m_error;
};

} // namespace loader
