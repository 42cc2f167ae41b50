#include "interface/VirovovuLog.h"

#include <cstring>

namespace vlog {

const char *relativePath(const char *file)
{
#ifdef VIROVOVU_SOURCE_ROOT
    static const char root[] = VIROVOVU_SOURCE_ROOT;
    const size_t rootLength = sizeof(root) - 1;
    if (std::strncmp(file, root, rootLength) == 0)
        return file + rootLength;
    // A compiler launcher may hand the compiler a path relative to the build folder
    // ("../virovovu/interface/X.cpp"): drop the climb and the library's own folder name.
    while (std::strncmp(file, "../", 3) == 0 || std::strncmp(file, "./", 2) == 0)
        file += file[1] == '/' ? 2 : 3;
    const char *folder = root + rootLength - 1;
    while (folder > root && folder[-1] != '/')
        --folder;
    const size_t folderLength = root + rootLength - folder;
    if (std::strncmp(file, folder, folderLength) == 0)
        return file + folderLength;
#endif
    return file;
}

QByteArray qualifiedName(const char *signature)
{
    const QByteArray full(signature);
    // The parameter list starts at the first '(' outside template arguments; "operator()" keeps
    // its own parentheses.
    int depth = 0;
    int open = -1;
    for (int i = 0; i < full.size(); ++i) {
        const char c = full.at(i);
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (c == '(' && depth == 0) {
            if (full.mid(0, i).endsWith("operator") && i + 1 < full.size() && full.at(i + 1) == ')')
                continue;
            open = i;
            break;
        }
    }
    const QByteArray head = open < 0 ? full : full.left(open);
    // The name begins after the last space outside template arguments (the return type ends there).
    depth = 0;
    int start = 0;
    for (int i = head.size() - 1; i >= 0; --i) {
        const char c = head.at(i);
        if (c == '>')
            ++depth;
        else if (c == '<' && depth > 0)
            --depth;
        else if ((c == ' ' || c == '*' || c == '&') && depth == 0) {
            start = i + 1;
            break;
        }
    }
    return head.mid(start);
}

} // namespace vlog
