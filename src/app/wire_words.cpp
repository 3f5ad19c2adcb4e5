#include "app/wiring.h"

namespace vumo {

void wireWords(TMnForm&, TDataMod&) {}

} // namespace vumo
