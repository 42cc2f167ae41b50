#include "adapter/mediaplayer/GstSourceRanks.h"

#include <QDebug>

#include <dlfcn.h>

namespace gstsources {

namespace {

struct Gst
{
    void *(*registryGet)() = nullptr;
    void *(*lookupFeature)(void *, const char *) = nullptr;
    unsigned (*getRank)(void *) = nullptr;
    void (*setRank)(void *, unsigned) = nullptr;
    void (*unref)(void *) = nullptr;

    bool loaded() const { return registryGet && lookupFeature && getRank && setRank && unref; }
};

Gst gst()
{
    Gst g;
    g.registryGet = reinterpret_cast<void *(*)()>(dlsym(RTLD_DEFAULT, "gst_registry_get"));
    g.lookupFeature = reinterpret_cast<void *(*)(void *, const char *)>(dlsym(RTLD_DEFAULT, "gst_registry_lookup_feature"));
    g.getRank = reinterpret_cast<unsigned (*)(void *)>(dlsym(RTLD_DEFAULT, "gst_plugin_feature_get_rank"));
    g.setRank = reinterpret_cast<void (*)(void *, unsigned)>(dlsym(RTLD_DEFAULT, "gst_plugin_feature_set_rank"));
    g.unref = reinterpret_cast<void (*)(void *)>(dlsym(RTLD_DEFAULT, "gst_object_unref"));
    return g;
}

const char kWebKitSource[] = "webkitwebsrc";

} // namespace

int featureRank(const char *name)
{
    const Gst g = gst();
    if (!g.loaded())
        return -1;
    void *feature = g.lookupFeature(g.registryGet(), name);
    if (!feature)
        return -1;
    const int rank = int(g.getRank(feature));
    g.unref(feature);
    return rank;
}

bool rankOutWebKitSource()
{
    const Gst g = gst();
    if (!g.loaded())
        return false;
    void *feature = g.lookupFeature(g.registryGet(), kWebKitSource);
    if (!feature)
        return false;
    if (g.getRank(feature) != 0) {
        qInfo() << "gstsources::rankOutWebKitSource: the Qt player's network media go through GStreamer's own sources";
        g.setRank(feature, 0);
    }
    g.unref(feature);
    return true;
}

} // namespace gstsources
