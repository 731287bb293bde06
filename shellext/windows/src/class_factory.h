// The one class factory of the library, for VLTShlExt. A static object: its own
// references do not hold the library; clients that keep it use LockServer.
#pragma once

#include <unknwn.h>

namespace vt::winext {

IClassFactory& TheClassFactory();

}  // namespace vt::winext
