#pragma once
// The registry as ini files: one file per root ("HKEY_LOCAL_MACHINE.ini") in the folder
// "qor/registry" of the user's configuration location. A key below the root is a section
// ("[SOFTWARE\\mirovan\\dlog]"), a value a "name=value" line; names compare case-insensitively,
// as the registry's do.
#include <QString>

namespace win32 {

// The ini file of a root; "HKLM" and "HKCU" name the same files as their long forms.
QString registryRootFile(const QString &root);

// Reads the value `name` of `key` (a full path such as "HKEY_LOCAL_MACHINE\\SOFTWARE\\app\\dlog")
// into `value`; false when the root, the key or the value is absent.
bool RegQueryValue(const QString &key, const QString &name, QString &value);

// Sets the value `name` of `key` to `value`, making the key when it is absent. The root's file is
// rewritten beside itself and renamed into place under a lock, so readers and a crash see the old
// file or the new one, never a part. False for an unknown root, a name with "=" or a line break,
// or a file that cannot be written.
bool RegSetValue(const QString &key, const QString &name, const QString &value);

} // namespace win32
