// State of the loaded library: its instance, its own path and folder, the lock count
// that decides DllCanUnloadNow, and the type information served by IDispatch.
// The lock count may be touched from any thread; everything else is set at load.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

namespace vt::winext {

// Full path of this library, as InprocServer32 and the type library registration name it.
const std::wstring& ModulePath();
// Folder of this library with its trailing backslash; Velotool.exe is looked for there.
const std::wstring& ModuleFolder();

// Live objects plus server locks.
void LockModule();
void UnlockModule();
LONG ModuleLockCount();

// The type information of IVLTShlExt from the registered type library, loaded on first
// use and kept until the library unloads. Returns an added reference.
HRESULT GetInterfaceTypeInfo(ITypeInfo** typeInfo);

}  // namespace vt::winext
