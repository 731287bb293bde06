// Drives the context-menu handler through COM the way the shell does, for the bitness it
// is built for. Runs under Wine with the DLL registered by regsvr32 and the stand-in
// Velotool.exe beside it. The expected identities are written out here, independently
// of the DLL's own sources. Prints a line per failed check; the exit code is the number
// of failures (0 = all passed).

#include <windows.h>
#include <oleauto.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

#include "folder_of_path.h"

namespace {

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

int g_checks = 0;
int g_failures = 0;
const char* g_section = "";

std::string Narrow(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
  return out;
}

void Fail(int line, const std::string& what) {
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

GUID Guid(const wchar_t* text) {
  GUID guid = {};
  CLSIDFromString(const_cast<LPOLESTR>(text), &guid);
  return guid;
}

template <typename T>
void SafeRelease(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

using ModuleExport = HRESULT(STDAPICALLTYPE*)();
using GetClassObjectExport = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

HMODULE Module() { return GetModuleHandleW(kExpected.DllName); }

HRESULT CanUnloadNow() {
  auto canUnload = reinterpret_cast<ModuleExport>(
      reinterpret_cast<void*>(GetProcAddress(Module(), "DllCanUnloadNow")));
  return canUnload ? canUnload() : E_FAIL;
}

IUnknown* CreateHandler() {
  IUnknown* object = nullptr;
  CoCreateInstance(Guid(kExpected.ClassId), nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                   reinterpret_cast<void**>(&object));
  return object;
}

template <typename T>
T* Query(IUnknown* object, REFIID interfaceId) {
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

std::vector<std::wstring> ListFilesIn(const std::wstring& folder) {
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

std::string ReadBytes(const std::wstring& path) {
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
bool IsListFileName(const std::wstring& name) {
  if (name.size() < 9 || name.size() > 12 || name.compare(0, 3, L"VTL") != 0 ||
      lstrcmpiW(name.c_str() + name.size() - 4, L".TMP") != 0) {
    return false;
  }
  for (size_t i = 3; i < name.size() - 4; ++i) {
    if (!std::iswxdigit(name[i])) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------

void TestFolderOfPath() {
  struct Case {
    const char* Label;
    const wchar_t* Path;
    const wchar_t* Folder;
  };
  const Case cases[] = {
      {"file in a folder", L"C:\\Program Files\\Velotune Pro\\VLTExt.dll",
       L"C:\\Program Files\\Velotune Pro\\"},
      {"file at the root", L"C:\\VLTExt.dll", L"C:\\"},
      {"drive-relative", L"C:VLTExt.dll", L"C:\\"},
      {"network share", L"\\\\server\\share\\VLTExt.dll", L"\\\\server\\share\\"},
      {"long-path prefix", L"\\\\?\\C:\\a\\VLTExt.dll", L"\\\\?\\C:\\a\\"},
      {"bare name", L"VLTExt.dll", L"VLTExt.dll"},
  };
  for (const Case& c : cases) {
    g_section = c.Label;
    CHECK_TEXT(vt::winext::FolderOfPath(c.Path), c.Folder);
  }
}

void TestClassObject() {
  g_section = "class object";
  IClassFactory* factory = nullptr;
  CHECK_HR(CoGetClassObject(Guid(kExpected.ClassId), CLSCTX_INPROC_SERVER, nullptr,
                            IID_IClassFactory, reinterpret_cast<void**>(&factory)),
           S_OK);
  CHECK(Module() != nullptr);
  for (const char* name :
       {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer"}) {
    if (!GetProcAddress(Module(), name)) Fail(__LINE__, std::string("missing export ") + name);
  }
  auto getClassObject = reinterpret_cast<GetClassObjectExport>(
      reinterpret_cast<void*>(GetProcAddress(Module(), "DllGetClassObject")));
  if (getClassObject) {
    void* object = reinterpret_cast<void*>(1);
    CHECK_HR(getClassObject(Guid(kExpected.InterfaceId), IID_IClassFactory, &object),
             CLASS_E_CLASSNOTAVAILABLE);
    CHECK(object == nullptr);
    CHECK_HR(getClassObject(Guid(kExpected.ClassId), IID_IDispatch, &object), E_NOINTERFACE);
  }
  CHECK_HR(CanUnloadNow(), S_OK);
  if (factory) {
    CHECK_HR(factory->LockServer(TRUE), S_OK);
    CHECK_HR(CanUnloadNow(), S_FALSE);
    CHECK_HR(factory->LockServer(FALSE), S_OK);
    CHECK_HR(CanUnloadNow(), S_OK);
    IUnknown* object = nullptr;
    CHECK_HR(factory->CreateInstance(nullptr, IID_IContextMenu, reinterpret_cast<void**>(&object)),
             S_OK);
    CHECK_HR(CanUnloadNow(), S_FALSE);
    SafeRelease(object);
    CHECK_HR(CanUnloadNow(), S_OK);
  }
  SafeRelease(factory);
}

void TestInterfaces() {
  g_section = "interfaces";
  IUnknown* object = CreateHandler();
  CHECK(object != nullptr);
  if (!object) return;
  CHECK_HR(CanUnloadNow(), S_FALSE);

  struct Answered {
    const char* Name;
    GUID Id;
  };
  const Answered answered[] = {
      {"IUnknown", IID_IUnknown},           {"IVLTShlExt", Guid(kExpected.InterfaceId)},
      {"IDispatch", IID_IDispatch},         {"IShellExtInit", IID_IShellExtInit},
      {"IContextMenu", IID_IContextMenu},
  };
  for (const Answered& entry : answered) {
    IUnknown* answer = nullptr;
    const HRESULT hr = object->QueryInterface(entry.Id, reinterpret_cast<void**>(&answer));
    if (hr != S_OK || !answer) {
      Fail(__LINE__, std::string("not answered: ") + entry.Name);
      continue;
    }
    // Every interface leads back to the same identity.
    IUnknown* identity = Query<IUnknown>(answer, IID_IUnknown);
    if (identity != object) Fail(__LINE__, std::string("other identity through ") + entry.Name);
    SafeRelease(identity);
    SafeRelease(answer);
  }
  IDispatch* dispatch = Query<IDispatch>(object, IID_IDispatch);
  IUnknown* own = Query<IUnknown>(object, Guid(kExpected.InterfaceId));
  CHECK(dispatch != nullptr && static_cast<IUnknown*>(dispatch) == own);
  SafeRelease(dispatch);
  SafeRelease(own);

  const Answered refused[] = {
      {"IContextMenu2", IID_IContextMenu2},
      {"IContextMenu3", IID_IContextMenu3},
      {"IShellPropSheetExt", IID_IShellPropSheetExt},
      {"IPersistFile", IID_IPersistFile},
      {"IClassFactory", IID_IClassFactory},
      {"IDataObject", IID_IDataObject},
      {"IVLTShlExt of the other build", Guid(kExpected.OtherInterfaceId)},
  };
  for (const Answered& entry : refused) {
    void* answer = reinterpret_cast<void*>(1);
    const HRESULT hr = object->QueryInterface(entry.Id, &answer);
    if (hr != E_NOINTERFACE || answer != nullptr) {
      Fail(__LINE__, std::string("not refused: ") + entry.Name);
    }
  }
  CHECK(object->Release() == 0);
  CHECK_HR(CanUnloadNow(), S_OK);
}

void TestAggregation() {
  g_section = "aggregation";
  CountingUnknown outer;
  void* object = reinterpret_cast<void*>(1);
  CHECK_HR(CoCreateInstance(Guid(kExpected.ClassId), &outer, CLSCTX_INPROC_SERVER,
                            IID_IShellExtInit, &object),
           CLASS_E_NOAGGREGATION);
  CHECK(object == nullptr);
  CHECK_HR(CoCreateInstance(Guid(kExpected.ClassId), &outer, CLSCTX_INPROC_SERVER,
                            IID_IContextMenu, &object),
           CLASS_E_NOAGGREGATION);

  IUnknown* inner = nullptr;
  CHECK_HR(CoCreateInstance(Guid(kExpected.ClassId), &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                            reinterpret_cast<void**>(&inner)),
           S_OK);
  if (!inner) return;
  CHECK_HR(CanUnloadNow(), S_FALSE);
  IContextMenu* menu = Query<IContextMenu>(inner, IID_IContextMenu);
  CHECK(menu != nullptr);
  if (menu) {
    // The inner object's interfaces count on, and ask, the outer object.
    CHECK(outer.RefCount == 2);
    IUnknown* viaOuter = Query<IUnknown>(menu, IID_IUnknown);
    CHECK(viaOuter == &outer);
    CHECK(outer.QueryCount == 1);
    SafeRelease(viaOuter);
    menu->Release();
    CHECK(outer.RefCount == 1);
  }
  CHECK(inner->Release() == 0);
  CHECK_HR(CanUnloadNow(), S_OK);
}

void TestQueryContextMenu() {
  g_section = "QueryContextMenu";
  struct Case {
    const char* Label;
    UINT Flags;
    HRESULT Result;
  };
  const Case cases[] = {
      {"normal", CMF_NORMAL, MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1)},
      {"explore", CMF_EXPLORE, MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1)},
      {"verbs only", CMF_VERBSONLY, MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1)},
      {"default only", CMF_DEFAULTONLY, MAKE_HRESULT(SEVERITY_SUCCESS, 0, 0)},
      {"default only, explore", CMF_DEFAULTONLY | CMF_EXPLORE, MAKE_HRESULT(SEVERITY_SUCCESS, 0, 0)},
  };
  for (const Case& c : cases) {
    g_section = c.Label;
    IUnknown* object = CreateHandler();
    IContextMenu* handler = Query<IContextMenu>(object, IID_IContextMenu);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, L"First");
    AppendMenuW(menu, MF_STRING, 2, L"Second");
    CHECK(handler != nullptr);
    if (handler) {
      CHECK_HR(handler->QueryContextMenu(menu, 1, 100, 200, c.Flags), c.Result);
      if (c.Result == MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1)) {
        CHECK(GetMenuItemCount(menu) == 3);
        CHECK(GetMenuItemID(menu, 1) == 100);
        wchar_t text[64] = {};
        GetMenuStringW(menu, 1, text, 64, MF_BYPOSITION);
        CHECK_TEXT(text, kMenuText);
        CHECK(GetMenuItemID(menu, 2) == 2);
      } else {
        CHECK(GetMenuItemCount(menu) == 2);
      }
    }
    DestroyMenu(menu);
    SafeRelease(handler);
    SafeRelease(object);
  }
}

void TestGetCommandString() {
  struct Case {
    const char* Label;
    UINT_PTR Offset;
    UINT Type;
    UINT Size;  // characters for wide requests, bytes for ANSI ones
    HRESULT Result;
    const wchar_t* Text;  // expected content when the call succeeds
  };
  const Case cases[] = {
      {"wide help text", 0, GCS_HELPTEXTW, 64, S_OK, kHelpText},
      {"ANSI help text", 0, GCS_HELPTEXTA, 64, S_OK, kHelpText},
      {"wide help text, short buffer", 0, GCS_HELPTEXTW, 10, S_OK, L"Run Velot"},
      {"ANSI help text, short buffer", 0, GCS_HELPTEXTA, 10, S_OK, L"Run Velot"},
      {"wide help text, exact buffer", 0, GCS_HELPTEXTW, 55, S_OK, kHelpText},
      {"ANSI help text, one short", 0, GCS_HELPTEXTA, 54, S_OK,
       L"Run Velotune to tune tempo of the selected audio file"},
      {"wide verb", 0, GCS_VERBW, 64, S_OK, kHelpText},
      {"wide validate", 0, GCS_VALIDATEW, 64, S_OK, kHelpText},
      {"ANSI verb", 0, GCS_VERBA, 64, E_INVALIDARG, nullptr},
      {"ANSI validate", 0, GCS_VALIDATEA, 64, E_INVALIDARG, nullptr},
      {"offset 1, wide help text", 1, GCS_HELPTEXTW, 64, E_INVALIDARG, nullptr},
      {"offset 1, ANSI help text", 1, GCS_HELPTEXTA, 64, E_INVALIDARG, nullptr},
  };
  IUnknown* object = CreateHandler();
  IContextMenu* handler = Query<IContextMenu>(object, IID_IContextMenu);
  g_section = "GetCommandString";
  CHECK(handler != nullptr);
  for (const Case& c : cases) {
    if (!handler) break;
    g_section = c.Label;
    const bool wide = (c.Type & GCS_UNICODE) != 0;
    // A guarded buffer: whatever lies beyond the given size must stay untouched.
    std::vector<BYTE> buffer(256 * sizeof(wchar_t), 0xCC);
    CHECK_HR(handler->GetCommandString(c.Offset, c.Type, nullptr,
                                       reinterpret_cast<CHAR*>(buffer.data()), c.Size),
             c.Result);
    const size_t used = c.Size * (wide ? sizeof(wchar_t) : 1);
    bool guardIntact = true;
    for (size_t i = (c.Text ? used : 0); i < buffer.size(); ++i) guardIntact &= buffer[i] == 0xCC;
    CHECK(guardIntact);
    if (!c.Text) continue;
    if (wide) {
      CHECK_TEXT(reinterpret_cast<const wchar_t*>(buffer.data()), c.Text);
    } else {
      const std::string ansi(reinterpret_cast<const char*>(buffer.data()));
      CHECK_TEXT(std::wstring(ansi.begin(), ansi.end()), c.Text);
    }
  }
  SafeRelease(handler);
  SafeRelease(object);
}

void TestInitialize() {
  struct Case {
    const char* Label;
    std::vector<std::wstring> Paths;
    bool OffersDropList;
    HRESULT Result;
  };
  const Case cases[] = {
      {"one file", {L"C:\\music\\a.mp3"}, true, S_OK},
      {"files and a folder", {L"C:\\music\\a.mp3", L"C:\\music", L"C:\\b.wav"}, true, S_OK},
      {"empty drop list", {}, true, E_INVALIDARG},
      {"no drop list", {L"C:\\music\\a.mp3"}, false, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    g_section = c.Label;
    IUnknown* object = CreateHandler();
    IShellExtInit* init = Query<IShellExtInit>(object, IID_IShellExtInit);
    CHECK(init != nullptr);
    if (init) {
      DropData data(c.Paths, c.OffersDropList);
      CHECK_HR(init->Initialize(nullptr, &data, nullptr), c.Result);
      CHECK(data.GetDataCount == 1);
      CHECK(data.AllUnlocked());
      // Every medium handed out was released through ReleaseStgMedium.
      CHECK(data.MediumOwner.RefCount == 1);
    }
    SafeRelease(init);
    SafeRelease(object);
  }
}

void TestInvokeCommand() {
  g_section = "InvokeCommand";
  CreateDirectoryW(L"C:\\vt temp dir", nullptr);
  CreateDirectoryW(L"C:\\vt data", nullptr);
  CreateDirectoryW(L"C:\\vt data\\Album", nullptr);
  // A temporary folder with blanks: the "@" argument must still arrive as one.
  SetEnvironmentVariableW(L"TMP", kTempFolder);
  SetEnvironmentVariableW(L"TEMP", kTempFolder);

  wchar_t modulePath[MAX_PATH] = {};
  GetModuleFileNameW(Module(), modulePath, MAX_PATH);
  const std::wstring moduleText = modulePath;
  const std::wstring startsLog = moduleText.substr(0, moduleText.rfind(L'\\') + 1) +
                                 L"velotool-starts.txt";
  DeleteFileW(startsLog.c_str());
  for (const std::wstring& name : ListFilesIn(kTempFolder)) {
    DeleteFileW((kTempFolder + name).c_str());
  }

  std::wstring longPath = kDataFolder;
  while (longPath.size() < 290) longPath += L"a long folder name\\";
  longPath += L"track.wav";
  const std::vector<std::wstring> firstSelection = {
      std::wstring(kDataFolder) + L"Bj\u00F6rk \u2013 J\u00F3ga \U0001F3B5.mp3",
      std::wstring(kDataFolder) + L"Album"};
  const std::vector<std::wstring> secondSelection = {longPath};

  IUnknown* object = CreateHandler();
  IShellExtInit* init = Query<IShellExtInit>(object, IID_IShellExtInit);
  IContextMenu* handler = Query<IContextMenu>(object, IID_IContextMenu);
  CHECK(init != nullptr && handler != nullptr);
  if (!init || !handler) return;
  // A second Initialize appends to what the first collected.
  DropData first(firstSelection, true);
  DropData second(secondSelection, true);
  CHECK_HR(init->Initialize(nullptr, &first, nullptr), S_OK);
  CHECK_HR(init->Initialize(nullptr, &second, nullptr), S_OK);

  CMINVOKECOMMANDINFO invocation = {};
  invocation.cbSize = sizeof invocation;
  invocation.nShow = SW_SHOWNORMAL;

  g_section = "InvokeCommand by verb or other offset";
  invocation.lpVerb = "open";
  CHECK_HR(handler->InvokeCommand(&invocation), E_INVALIDARG);
  invocation.lpVerb = MAKEINTRESOURCEA(1);
  CHECK_HR(handler->InvokeCommand(&invocation), E_INVALIDARG);
  CHECK(ListFilesIn(kTempFolder).empty());

  g_section = "InvokeCommand offset 0";
  invocation.lpVerb = MAKEINTRESOURCEA(0);
  CHECK_HR(handler->InvokeCommand(&invocation), S_OK);
  const std::vector<std::wstring> listFiles = ListFilesIn(kTempFolder);
  CHECK(listFiles.size() == 1);
  if (listFiles.size() == 1) {
    const std::wstring listPath = kTempFolder + listFiles[0];
    if (!IsListFileName(listFiles[0])) Fail(__LINE__, "list file name " + Narrow(listFiles[0]));

    std::string expected = "\xFF\xFE";
    for (const auto* selection : {&firstSelection, &secondSelection}) {
      for (const std::wstring& path : *selection) {
        const std::wstring line = path + L"\r\n";
        expected.append(reinterpret_cast<const char*>(line.data()), line.size() * sizeof(wchar_t));
      }
    }
    const std::string actual = ReadBytes(listPath);
    if (actual != expected) {
      char text[96];
      std::snprintf(text, sizeof text, "list file holds %u bytes, expected %u, or differs",
                    static_cast<unsigned>(actual.size()), static_cast<unsigned>(expected.size()));
      Fail(__LINE__, text);
    }

    // The stand-in runs on its own; wait for its record.
    std::string starts;
    for (int i = 0; i < 400 && starts.find('\n') == std::string::npos; ++i) {
      Sleep(50);
      starts = ReadBytes(startsLog);
    }
    const std::string expectedStarts = "<@" + Narrow(listPath) + ">\n";
    if (starts != expectedStarts) {
      Fail(__LINE__, "Velotool.exe started with \"" + starts + "\", expected \"" + expectedStarts +
                         "\"");
    }
  }

  // Without the program beside the DLL the start fails; that is not the shell's concern,
  // and the list file stays behind.
  g_section = "InvokeCommand without Velotool.exe";
  const std::wstring folder = moduleText.substr(0, moduleText.rfind(L'\\') + 1);
  const std::wstring program = folder + L"Velotool.exe";
  const std::wstring setAside = folder + L"Velotool.exe.aside";
  CHECK(MoveFileW(program.c_str(), setAside.c_str()));
  CHECK_HR(handler->InvokeCommand(&invocation), S_OK);
  CHECK(ListFilesIn(kTempFolder).size() == 2);
  MoveFileW(setAside.c_str(), program.c_str());

  SafeRelease(handler);
  SafeRelease(init);
  SafeRelease(object);
}

void TestRegisterWithoutApproval() {
  g_section = "DllRegisterServer without the Approved key";
  constexpr const wchar_t* kParent = L"Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions";
  auto registerServer = reinterpret_cast<ModuleExport>(
      reinterpret_cast<void*>(GetProcAddress(Module(), "DllRegisterServer")));
  HKEY parent = nullptr;
  CHECK(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kParent, 0, KEY_ALL_ACCESS, &parent) == ERROR_SUCCESS);
  if (!registerServer || !parent) return;
  CHECK(RegDeleteTreeW(parent, L"Approved") == ERROR_SUCCESS);
  CHECK_HR(registerServer(), E_ACCESSDENIED);
  HKEY approved = nullptr;
  CHECK(RegCreateKeyExW(parent, L"Approved", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &approved,
                        nullptr) == ERROR_SUCCESS);
  CHECK_HR(registerServer(), S_OK);
  wchar_t value[64] = {};
  DWORD size = sizeof value;
  CHECK(RegGetValueW(approved, nullptr, kExpected.ClassId, RRF_RT_REG_SZ, nullptr, value, &size) ==
        ERROR_SUCCESS);
  CHECK_TEXT(value, L"Velotune's Shell Extension");
  RegCloseKey(approved);
  RegCloseKey(parent);
}

void TestTypeLibrary() {
  g_section = "type library";
  IUnknown* object = CreateHandler();
  IDispatch* dispatch = Query<IDispatch>(object, IID_IDispatch);
  CHECK(dispatch != nullptr);
  if (!dispatch) return;

  UINT count = 0;
  CHECK_HR(dispatch->GetTypeInfoCount(&count), S_OK);
  CHECK(count == 1);
  ITypeInfo* info = nullptr;
  ITypeInfo* again = nullptr;
  CHECK_HR(dispatch->GetTypeInfo(1, 0, &info), DISP_E_BADINDEX);
  CHECK_HR(dispatch->GetTypeInfo(0, 0, &info), S_OK);
  CHECK_HR(dispatch->GetTypeInfo(0, 0x0407, &again), S_OK);
  // Loaded once and kept.
  CHECK(info != nullptr && info == again);
  SafeRelease(again);
  if (!info) return;

  TYPEATTR* attributes = nullptr;
  if (SUCCEEDED(info->GetTypeAttr(&attributes))) {
    CHECK(IsEqualGUID(attributes->guid, Guid(kExpected.InterfaceId)));
    CHECK(attributes->typekind == TKIND_DISPATCH);
    // IUnknown's three and IDispatch's four, nothing of its own.
    CHECK(attributes->cFuncs == 7);
    CHECK(attributes->cVars == 0);
    CHECK(attributes->wTypeFlags & TYPEFLAG_FDUAL);
    info->ReleaseTypeAttr(attributes);
  }
  BSTR name = nullptr;
  BSTR doc = nullptr;
  CHECK_HR(info->GetDocumentation(MEMBERID_NIL, &name, &doc, nullptr, nullptr), S_OK);
  CHECK_TEXT(name ? name : L"", L"IVLTShlExt");
  CHECK_TEXT(doc ? doc : L"", L"IVLTShlExt Interface");
  SysFreeString(name);
  SysFreeString(doc);

  // The interface side of the dual interface: derived from IDispatch, no methods.
  HREFTYPE reference = 0;
  ITypeInfo* vtableInfo = nullptr;
  if (SUCCEEDED(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &reference)) &&
      SUCCEEDED(info->GetRefTypeInfo(reference, &vtableInfo))) {
    if (SUCCEEDED(vtableInfo->GetTypeAttr(&attributes))) {
      CHECK(attributes->typekind == TKIND_INTERFACE);
      CHECK(attributes->cFuncs == 0);
      CHECK(attributes->cImplTypes == 1);
      CHECK(attributes->wTypeFlags & TYPEFLAG_FOLEAUTOMATION);
      vtableInfo->ReleaseTypeAttr(attributes);
    }
    ITypeInfo* base = nullptr;
    if (SUCCEEDED(vtableInfo->GetRefTypeOfImplType(0, &reference)) &&
        SUCCEEDED(vtableInfo->GetRefTypeInfo(reference, &base))) {
      if (SUCCEEDED(base->GetTypeAttr(&attributes))) {
        CHECK(IsEqualGUID(attributes->guid, IID_IDispatch));
        base->ReleaseTypeAttr(attributes);
      }
    } else {
      Fail(__LINE__, "no base interface");
    }
    SafeRelease(base);
  } else {
    Fail(__LINE__, "no interface side of the dual interface");
  }
  SafeRelease(vtableInfo);

  ITypeLib* library = nullptr;
  UINT index = 0;
  CHECK_HR(info->GetContainingTypeLib(&library, &index), S_OK);
  if (library) {
    TLIBATTR* libAttributes = nullptr;
    if (SUCCEEDED(library->GetLibAttr(&libAttributes))) {
      CHECK(IsEqualGUID(libAttributes->guid, Guid(kExpected.LibId)));
      CHECK(libAttributes->lcid == 1033);
      CHECK(libAttributes->wMajorVerNum == 1 && libAttributes->wMinorVerNum == 0);
      CHECK(libAttributes->syskind == kExpected.SysKind);
      library->ReleaseTLibAttr(libAttributes);
    }
    CHECK_HR(library->GetDocumentation(-1, &name, &doc, nullptr, nullptr), S_OK);
    CHECK_TEXT(name ? name : L"", kExpected.LibName);
    CHECK_TEXT(doc ? doc : L"", kExpected.LibDescription);
    SysFreeString(name);
    SysFreeString(doc);

    ITypeInfo* coclass = nullptr;
    CHECK_HR(library->GetTypeInfoOfGuid(Guid(kExpected.ClassId), &coclass), S_OK);
    if (coclass && SUCCEEDED(coclass->GetTypeAttr(&attributes))) {
      CHECK(attributes->typekind == TKIND_COCLASS);
      CHECK(attributes->wTypeFlags & TYPEFLAG_FCANCREATE);
      CHECK(attributes->cImplTypes == 1);
      coclass->ReleaseTypeAttr(attributes);
      INT implFlags = 0;
      CHECK_HR(coclass->GetImplTypeFlags(0, &implFlags), S_OK);
      CHECK(implFlags & IMPLTYPEFLAG_FDEFAULT);
      CHECK_HR(coclass->GetDocumentation(MEMBERID_NIL, &name, &doc, nullptr, nullptr), S_OK);
      CHECK_TEXT(name ? name : L"", L"VLTShlExt");
      CHECK_TEXT(doc ? doc : L"", L"VLTShlExt Class");
      SysFreeString(name);
      SysFreeString(doc);
    }
    SafeRelease(coclass);
  }
  SafeRelease(library);
  SafeRelease(info);

  g_section = "IDispatch calls";
  OLECHAR unknownName[] = L"Frobnicate";
  LPOLESTR names[] = {unknownName};
  DISPID id = 0;
  CHECK_HR(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
  CHECK_HR(dispatch->GetIDsOfNames(IID_IUnknown, names, 1, 0, &id), DISP_E_UNKNOWNINTERFACE);
  DISPPARAMS none = {};
  VARIANT result;
  VariantInit(&result);
  CHECK_HR(dispatch->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
           DISP_E_MEMBERNOTFOUND);
  CHECK_HR(dispatch->Invoke(1, IID_IUnknown, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
           DISP_E_UNKNOWNINTERFACE);
  SafeRelease(dispatch);
  SafeRelease(object);
}

}  // namespace

int main() {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    std::printf("FAILED: CoInitializeEx\n");
    return 1;
  }
  TestFolderOfPath();
  TestClassObject();
  TestInterfaces();
  TestAggregation();
  TestQueryContextMenu();
  TestGetCommandString();
  TestInitialize();
  TestInvokeCommand();
  TestTypeLibrary();
  TestRegisterWithoutApproval();
  g_section = "after release";
  CHECK_HR(CanUnloadNow(), S_OK);
  CoUninitialize();
  std::printf("%s: %d checks made, %d failed\n", Narrow(kExpected.DllName).c_str(), g_checks,
              g_failures);
  return g_failures > 100 ? 100 : g_failures;
}
