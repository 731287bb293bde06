// Defines, once, the GUIDs that the widl-generated header declares.
#include <initguid.h>

#include "vltext_h.h"
