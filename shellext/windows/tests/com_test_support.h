// Shared by the COM test program's files: the identities it expects, the CHECK macros and
// their counters, and the stand-ins for the shell's data object and an outer object.
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

namespace vt::comtest {

struct Identities {
  const wchar_t* DllName;
  const wchar_t* ClassId;
  const wchar_t* InterfaceId;
  const wchar_t* LibId;
  const wchar_t* LibName;
  const wchar_t* LibDescription;
  SYSKIND SysKind;
  const wchar_t* OtherInterfaceId;  // the other build's IVLTShlExt
};

#ifdef _WIN64
constexpr Identities kExpected = {
    L"VLTExt64.dll", L"{7F2C9B40-8D15-4A3E-B6C2-1E9F0D4A5B73}",
    L"{4C7E2B95-D016-4A8F-B3E2-9F05A61D7C38}", L"{9C1B5D82-E4A6-4F37-8B29-3F0E7A6D1C58}",
    L"VLTEXT64Lib", L"VLTExt64 1.0 Type Library", SYS_WIN64,
    L"{8A41C2D7-3E5F-4B09-9D6A-27F1E0B4C853}"};
#else
constexpr Identities kExpected = {
    L"VLTExt.dll", L"{5E0D3A71-2B94-4C6E-9F18-0A7B3C4D2E61}",
    L"{8A41C2D7-3E5F-4B09-9D6A-27F1E0B4C853}", L"{2A6E4F19-C3D7-4B85-A0E1-6D9C8B7F3E24}",
    L"VLTEXTLib", L"VLTExt 1.0 Type Library", SYS_WIN32,
    L"{4C7E2B95-D016-4A8F-B3E2-9F05A61D7C38}"};
#endif

constexpr const wchar_t* kMenuText = L"Process in &Velotune";
constexpr const wchar_t* kHelpText = L"Run Velotune to tune tempo of the selected audio files";
constexpr const wchar_t* kTempFolder = L"C:\\vt temp dir\\";
constexpr const wchar_t* kDataFolder = L"C:\\vt data\\";

inline int g_checks = 0;
inline int g_failures = 0;
inline const char* g_section = "";

inline std::string Narrow(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
  return out;
}

inline void Fail(int line, const std::string& what) {
  ++g_failures;
  std::printf("FAILED [%s] line %d: %s\n", g_section, line, what.c_str());
}

#define CHECK(condition) \
  do { \
    ++g_checks; \
    if (!(condition)) Fail(__LINE__, #condition); \
  } while (0)

#define CHECK_HR(expression, expected) \
  do { \
    ++g_checks; \
    const HRESULT actual_ = (expression); \
    if (actual_ != static_cast<HRESULT>(expected)) { \
      char text_[160]; \
      std::snprintf(text_, sizeof text_, "%s = 0x%08lX, expected 0x%08lX", #expression, \
                    static_cast<unsigned long>(actual_), static_cast<unsigned long>(expected)); \
      Fail(__LINE__, text_); \
    } \
  } while (0)

#define CHECK_TEXT(actual, expected) \
  do { \
    ++g_checks; \
    const std::wstring a_ = (actual), e_ = (expected); \
    if (a_ != e_) Fail(__LINE__, #actual " = \"" + Narrow(a_) + "\", expected \"" + Narrow(e_) + "\""); \
  } while (0)

inline GUID Guid(const wchar_t* text) {
  GUID guid = {};
  CLSIDFromString(const_cast<LPOLESTR>(text), &guid);
  return guid;
}

template <typename T>
inline void SafeRelease(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

using ModuleExport = HRESULT(STDAPICALLTYPE*)();
using GetClassObjectExport = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

inline HMODULE Module() { return GetModuleHandleW(kExpected.DllName); }

inline HRESULT CanUnloadNow() {
  auto canUnload = reinterpret_cast<ModuleExport>(
      reinterpret_cast<void*>(GetProcAddress(Module(), "DllCanUnloadNow")));
  return canUnload ? canUnload() : E_FAIL;
}

inline IUnknown* CreateHandler() {
  IUnknown* object = nullptr;
  CoCreateInstance(Guid(kExpected.ClassId), nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                   reinterpret_cast<void**>(&object));
  return object;
}

template <typename T>
inline T* Query(IUnknown* object, REFIID interfaceId) {
  T* result = nullptr;
  if (object) object->QueryInterface(interfaceId, reinterpret_cast<void**>(&result));
  return result;
}

// A counting IUnknown: the outer object of the aggregation check, and the release hook of
// the storage media handed out by the data object.
class CountingUnknown final : public IUnknown {
 public:
  STDMETHODIMP QueryInterface(REFIID interfaceId, void** object) override {
    ++QueryCount;
    if (IsEqualIID(interfaceId, IID_IUnknown)) {
      *object = this;
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++RefCount); }
  STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--RefCount); }

  LONG RefCount = 1;
  int QueryCount = 0;
};

// The shell's data object for a selection, reduced to its CF_HDROP list (Wine's own
// SHCreateDataObject cannot produce one).
class DropData final : public IDataObject {
 public:
  DropData(std::vector<std::wstring> paths, bool offersDropList)
      : m_paths(std::move(paths)), m_offersDropList(offersDropList) {}
  ~DropData() {
    for (HGLOBAL memory : m_handedOut) GlobalFree(memory);
  }

  STDMETHODIMP QueryInterface(REFIID interfaceId, void** object) override {
    if (IsEqualIID(interfaceId, IID_IUnknown) || IsEqualIID(interfaceId, IID_IDataObject)) {
      *object = this;
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }

  // Answers exactly the request the handler must make: CF_HDROP, no target device, the
  // content aspect, index -1, global memory.
  STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override {
    ++GetDataCount;
    if (!m_offersDropList || format->cfFormat != CF_HDROP || format->ptd != nullptr ||
        format->dwAspect != DVASPECT_CONTENT || format->lindex != -1 ||
        !(format->tymed & TYMED_HGLOBAL)) {
      return DV_E_FORMATETC;
    }
    // Each path with its terminator, then the list's own terminator (two for an empty list).
    size_t characters = m_paths.empty() ? 2 : 1;
    for (const std::wstring& path : m_paths) characters += path.size() + 1;
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + characters * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    auto* out = reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(drop) + sizeof(DROPFILES));
    for (const std::wstring& path : m_paths) {
      std::memcpy(out, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
      out += path.size() + 1;
    }
    GlobalUnlock(memory);
    m_handedOut.push_back(memory);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    medium->pUnkForRelease = &MediumOwner;
    MediumOwner.AddRef();
    return S_OK;
  }
  STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  STDMETHODIMP QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP DUnadvise(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

  // Each medium's release must come back here once.
  CountingUnknown MediumOwner;
  int GetDataCount = 0;
  // Whether the handler unlocked every block it was given.
  bool AllUnlocked() const {
    for (HGLOBAL memory : m_handedOut) {
      if (GlobalFlags(memory) & GMEM_LOCKCOUNT) return false;
    }
    return true;
  }

 private:
  std::vector<std::wstring> m_paths;
  bool m_offersDropList;
  std::vector<HGLOBAL> m_handedOut;
};

inline std::vector<std::wstring> ListFilesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"VTL*.TMP").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

inline std::string ReadBytes(const std::wstring& path) {
  std::string bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char block[4096];
  DWORD got = 0;
  while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) bytes.append(block, got);
  CloseHandle(file);
  return bytes;
}

// "VTL", 1 to 4 hexadecimal digits, ".TMP", in the letter case the system's temporary-file
// naming gives them (Windows writes upper case, Wine lower case).
inline bool IsListFileName(const std::wstring& name) {
  if (name.size() < 9 || name.size() > 12 || name.compare(0, 3, L"VTL") != 0 ||
      lstrcmpiW(name.c_str() + name.size() - 4, L".TMP") != 0) {
    return false;
  }
  for (size_t i = 3; i < name.size() - 4; ++i) {
    if (!std::iswxdigit(name[i])) return false;
  }
  return true;
}

// The folder of the DLL under test, with its trailing backslash.
inline std::wstring ModuleFolderOfTest() {
  wchar_t modulePath[MAX_PATH] = {};
  GetModuleFileNameW(Module(), modulePath, MAX_PATH);
  const std::wstring text = modulePath;
  return text.substr(0, text.rfind(L'\\') + 1);
}

// invoke_failure_test.cpp: InvokeCommand when no list file can be reserved, and without files.
void TestInvokeWithoutListFile();
void TestInvokeWithoutFiles();

}  // namespace vt::comtest
