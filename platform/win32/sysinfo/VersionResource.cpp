#ifndef QOR_FILE_VERSION
#error "QOR_FILE_VERSION must be defined by the build"
#endif

// The version resource of the program this is linked into; fileVersion() reads it from the file.
// It lives apart from the layer's shared library because each program carries its own; hidden, so a
// shared library that carries one never satisfies a program's reference to it.
extern "C" __attribute__((used, visibility("hidden"), section("qor_version"))) const char qor_version_resource[] = QOR_FILE_VERSION;
