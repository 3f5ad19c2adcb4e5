#include "app/wiring.h"

namespace vumo {

void wireContactNotes(TMnForm&, TDataMod&) {}

} // namespace vumo
