// The names that tell the 32-bit and the 64-bit build apart. The GUIDs themselves come
// from the widl-generated header of vltext.idl, so each lives in exactly one place.
#pragma once

#include <windows.h>

#include "vltext_h.h"

namespace vt::winext {

#ifdef _WIN64
inline const GUID& kLibId = LIBID_VLTEXT64Lib;
inline constexpr const wchar_t* kProgId = L"VLTExt64.VLTShlExt.1";
inline constexpr const wchar_t* kVersionIndependentProgId = L"VLTExt64.VLTShlExt";
#else
inline const GUID& kLibId = LIBID_VLTEXTLib;
inline constexpr const wchar_t* kProgId = L"VLTExt.VLTShlExt.1";
inline constexpr const wchar_t* kVersionIndependentProgId = L"VLTExt.VLTShlExt";
#endif

inline const GUID& kClassId = CLSID_VLTShlExt;
inline const GUID& kInterfaceId = IID_IVLTShlExt;

inline constexpr const wchar_t* kClassDescription = L"VLTShlExt Class";
// The locale the type library is written for; it is also the one it is loaded with.
inline constexpr LCID kTypeLibLocale = 0x0409;
inline constexpr WORD kTypeLibMajor = 1;
inline constexpr WORD kTypeLibMinor = 0;

}  // namespace vt::winext
