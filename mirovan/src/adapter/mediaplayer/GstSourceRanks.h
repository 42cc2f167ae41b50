#pragma once
// The Qt player on Linux plays through GStreamer, which picks the highest-ranked source element
// for a URL's scheme. QtWebKit (the chat page) registers its own "webkitwebsrc" for http and
// https in the same process, ranked above the network source; inside a Qt player it cannot run
// (it needs a WebKit page and the main loop) and blocks the player and the main thread. Network
// media of the Qt player therefore go through GStreamer's own sources: WebKit's is ranked out.
// GStreamer is reached through the symbols already loaded in the process; without it there is
// nothing to rank.
namespace gstsources {

// The rank of the registered element factory, -1 when GStreamer or the factory is absent.
int featureRank(const char *name);
// Ranks WebKit's source out (to none) when it is registered; true when it is registered.
bool rankOutWebKitSource();

} // namespace gstsources
