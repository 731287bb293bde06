// The library entry point, the class-object exports and the module-wide state.

#include "module.h"

#include <new>

#include "class_factory.h"
#include "folder_of_path.h"
#include "identities.h"

namespace vt::winext {
namespace {

std::wstring g_modulePath;
std::wstring g_moduleFolder;
LONG g_lockCount = 0;

CRITICAL_SECTION g_typeInfoLock;
ITypeInfo* g_typeInfo = nullptr;

// GetModuleFileNameW truncates silently, so the buffer grows until the path fits: a
// library installed deeper than 259 characters must still register its real path.
std::wstring QueryModulePath(HINSTANCE instance) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(instance, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
}

}  // namespace

const std::wstring& ModulePath() { return g_modulePath; }
const std::wstring& ModuleFolder() { return g_moduleFolder; }

void LockModule() { InterlockedIncrement(&g_lockCount); }
void UnlockModule() { InterlockedDecrement(&g_lockCount); }
LONG ModuleLockCount() { return InterlockedCompareExchange(&g_lockCount, 0, 0); }

HRESULT GetInterfaceTypeInfo(ITypeInfo** typeInfo) {
  if (!typeInfo) return E_POINTER;
  *typeInfo = nullptr;
  EnterCriticalSection(&g_typeInfoLock);
  HRESULT hr = S_OK;
  if (!g_typeInfo) {
    ITypeLib* typeLib = nullptr;
    hr = LoadRegTypeLib(kLibId, kTypeLibMajor, kTypeLibMinor, kTypeLibLocale, &typeLib);
    if (SUCCEEDED(hr)) {
      hr = typeLib->GetTypeInfoOfGuid(kInterfaceId, &g_typeInfo);
      typeLib->Release();
    }
  }
  if (g_typeInfo) {
    g_typeInfo->AddRef();
    *typeInfo = g_typeInfo;
  }
  LeaveCriticalSection(&g_typeInfoLock);
  return hr;
}

}  // namespace vt::winext

using namespace vt::winext;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      try {
        g_modulePath = QueryModulePath(instance);
        g_moduleFolder = FolderOfPath(g_modulePath);
      } catch (const std::bad_alloc&) {
        return FALSE;
      }
      InitializeCriticalSection(&g_typeInfoLock);
      DisableThreadLibraryCalls(instance);
      break;
    case DLL_PROCESS_DETACH:
      // At process exit (reserved != null) other libraries may already be gone, so the
      // cached type information is only released on a real unload.
      if (!reserved && g_typeInfo) {
        g_typeInfo->Release();
        g_typeInfo = nullptr;
      }
      DeleteCriticalSection(&g_typeInfoLock);
      break;
    default:
      break;
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID classId, REFIID interfaceId, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!IsEqualCLSID(classId, kClassId)) return CLASS_E_CLASSNOTAVAILABLE;
  return TheClassFactory().QueryInterface(interfaceId, object);
}

STDAPI DllCanUnloadNow() { return ModuleLockCount() == 0 ? S_OK : S_FALSE; }
