// A library that takes two seconds to load: while it loads, the loading thread holds the
// dynamic loader's lock.
#include <chrono>
#include <thread>

namespace {

const bool g_loaded = [] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return true;
}();

} // namespace
