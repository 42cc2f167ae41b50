#pragma once
// The GL driver's code generator, loaded before Qt's X11 plugin starts GL at the first window.
// Mesa's DRI drivers link LLVM, and the driver loads it with its symbols bound at once; each of
// LLVM's own references is then looked up through every library of the program before LLVM
// itself, which in a program of a hundred libraries costs tens of milliseconds of the first
// window. Loaded here first, with its own definitions ahead of the program's, LLVM binds to
// itself, and the driver's load later finds it already there.
#include <string>
#include <vector>

namespace gldriver {

// The libraries a shared object names as needed (DT_NEEDED), in order; empty for a file that is
// missing or not a 64-bit little-endian ELF shared object (logged).
std::vector<std::string> neededLibraries(const std::string &path);

// Loads the LLVM that the software GL driver in `driverFolder` needs, when this process will
// start GL through Qt's X11 plugin (display set, no other platform or GL integration asked for)
// and it is not loaded yet; never in a build with a sanitizer, whose runtime ends the process at
// such a load. The name of the library loaded, or empty.
std::string preloadGlDriverLibraries(const std::string &driverFolder = std::string());

} // namespace gldriver
