#include "app/wiring.h"

namespace vumo {

void wireZip(TMnForm&, TDataMod&) {}

} // namespace vumo
