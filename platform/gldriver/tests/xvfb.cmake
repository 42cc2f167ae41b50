# The preloaded LLVM serves a real GL context on an X display.
