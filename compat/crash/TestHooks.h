// Seams for tests of this layer and of the code above it.
#pragma once

namespace compat::crash::test {

// The next BT_SaveSnapshot writes nothing and returns false, as when the disk refuses it.
void failNextSnapshot();

}  // namespace compat::crash::test
