// The feature tags this build was configured with (CMake's KORVETH_TAGS); "web" is the browser
// build's own.
#include "client.h"

client::Tags client_build_tags() {
    client::Tags t;
#ifdef KORVETH_TAG_TAVRIK
    t.tavrik = true;
#endif
#ifdef KORVETH_TAG_HUNT_DEMO
    t.hunt_demo = true;
#endif
#ifdef __EMSCRIPTEN__
    t.web = true;
#endif
#ifdef KORVETH_TAG_ANDROID
    t.android = true;
#endif
    return t;
}
