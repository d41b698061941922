#pragma once

namespace compat::crash::test {

// The next BT_SaveSnapshot writes nothing and returns false, as when the disk refuses it.
void failNextSnapshot();

// How long a step of the error handling may take before it is cut short (10 s by default).
void setWatchdogSeconds(unsigned seconds);

}  // namespace compat::crash::test
