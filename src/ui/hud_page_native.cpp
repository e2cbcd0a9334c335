// Outside the browser there is no page window to listen to.
#include "ui/hud.h"

namespace ui {

void Hud::listen_page_touches(bool) {}

}  // namespace ui
