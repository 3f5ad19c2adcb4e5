#include "app/wiring.h"

namespace vumo {

void wireContacts(TMnForm&, TDataMod&) {}

} // namespace vumo
