// Drives the context-menu handler through COM the way the shell does, for the bitness it
// is built for. Runs under Wine with the DLL registered by regsvr32 and the stand-in
// Velotool.exe beside it. The expected identities are written out here, independently
// of the DLL's own sources. Prints a line per failed check; the exit code is the number
// of failures (0 = all passed).

#include "com_test_support.h"

#include "folder_of_path.h"

namespace {

using namespace vt::comtest;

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

// Checks the DLL's entry points and what keeps it loaded. A server lock and a living handler must
// each turn CanUnloadNow from S_OK to S_FALSE, and undoing either must turn it back, so the two
// are tried one after the other.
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
  // The step through void* lets the generic pointer from GetProcAddress become the export's own
  // type without a compiler warning about mismatched function types.
  auto getClassObject = reinterpret_cast<GetClassObjectExport>(
      reinterpret_cast<void*>(GetProcAddress(Module(), "DllGetClassObject")));
  if (getClassObject) {
    // Starts as a non-null dummy, so the null check after the call proves that the failing export
    // cleared it.
    void* object = reinterpret_cast<void*>(1);
    // The interface's id stands where a class id belongs: an id the DLL knows, but not one it has
    // a class object for.
    CHECK_HR(getClassObject(Guid(kExpected.InterfaceId), IID_IClassFactory, &object),
             CLASS_E_CLASSNOTAVAILABLE);
    CHECK(object == nullptr);
    // Here the class is right but its class object is asked for an interface it does not have,
    // which must give a different error from the unknown class above.
    CHECK_HR(getClassObject(Guid(kExpected.ClassId), IID_IDispatch, &object), E_NOINTERFACE);
  }
  // The factory is still held at this point, so S_OK means that a reference to the class object
  // alone does not keep the DLL loaded.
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

// Queries one handler for the interfaces it must answer and for others it must refuse. The pointer
// from CreateHandler serves as the COM identity that the answers are compared with, and the last
// Release proves that the references balance.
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
  // IVLTShlExt derives from IDispatch, so both queries must give the very same pointer. The cast
  // only makes the two types comparable; it does not query again, so this compares the interface
  // pointers themselves and not the object's identity.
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
    // Reset to a non-null dummy for each entry, because a refusal must also set the caller's
    // pointer to null, not just return E_NOINTERFACE.
    void* answer = reinterpret_cast<void*>(1);
    const HRESULT hr = object->QueryInterface(entry.Id, &answer);
    if (hr != E_NOINTERFACE || answer != nullptr) {
      Fail(__LINE__, std::string("not refused: ") + entry.Name);
    }
  }
  // Release returns the remaining count, so 0 shows that no query above, answered or refused, left
  // a reference behind.
  CHECK(object->Release() == 0);
  CHECK_HR(CanUnloadNow(), S_OK);
}

// Creates the handler inside an outer object. COM allows only IUnknown to be asked for at that
// moment, so the two requests for other interfaces must fail; the third yields the inner unknown,
// whose count is separate from the outer object's.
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
  // Asked through the inner unknown, which must answer by itself. The reference for the returned
  // interface is counted on the outer object, taking it from 1 to 2.
  IContextMenu* menu = Query<IContextMenu>(inner, IID_IContextMenu);
  CHECK(menu != nullptr);
  if (menu) {
    // The inner object's interfaces count on, and ask, the outer object.
    CHECK(outer.RefCount == 2);
    IUnknown* viaOuter = Query<IUnknown>(menu, IID_IUnknown);
    CHECK(viaOuter == &outer);
    // Exactly one query may have reached the outer object, the one made through menu; the earlier
    // one through inner must not show up here.
    CHECK(outer.QueryCount == 1);
    SafeRelease(viaOuter);
    menu->Release();
    CHECK(outer.RefCount == 1);
  }
  // The interface's reference was counted on the outer object, so inner holds just the one from
  // creation and its first Release must reach 0.
  CHECK(inner->Release() == 0);
  CHECK_HR(CanUnloadNow(), S_OK);
}

// Lets the handler add its item to a menu that already has two. The code part of a successful
// result is the highest command offset used plus one: 1 for a single item at offset 0, and 0 when
// nothing was added.
void TestQueryContextMenu() {
  g_section = "QueryContextMenu";
  struct Case {
    const char* Label;
    UINT Flags;
    HRESULT Result;
  };
  // CMF_DEFAULTONLY must suppress the item even when combined with CMF_EXPLORE, so the handler has
  // to test it as a bit and not compare the whole flags value.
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
      // Inserting at position 1 must put the item between the existing two, with the first id of
      // the range 100 to 200. The ids in order are then 1, 100, 2, which the checks below read
      // back by position.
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

// Reads the handler's texts through one byte buffer for both wide and ANSI requests. Besides the
// text it checks truncation, termination and that nothing is written past the given size.
void TestGetCommandString() {
  struct Case {
    const char* Label;
    UINT_PTR Offset;
    UINT Type;
    UINT Size;  // characters for wide requests, bytes for ANSI ones
    HRESULT Result;
    const wchar_t* Text;  // expected content when the call succeeds
  };
  // Sizes include the terminator: 10 leaves room for the nine characters "Run Velot", 55 holds the
  // whole help text, and 54 loses its last character. Truncation still counts as success. Wide
  // verb and validate requests return the help text as well, while their ANSI forms and offsets
  // other than 0 are refused.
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
    // Size counts characters for wide requests, so 10 there means 20 bytes and the guard starts at
    // byte 20, while for ANSI it starts at byte 10. A call expected to fail has no Text, so its
    // guard starts at 0: the buffer must stay wholly untouched.
    const size_t used = c.Size * (wide ? sizeof(wchar_t) : 1);
    bool guardIntact = true;
    for (size_t i = (c.Text ? used : 0); i < buffer.size(); ++i) guardIntact &= buffer[i] == 0xCC;
    CHECK(guardIntact);
    if (!c.Text) continue;
    if (wide) {
      CHECK_TEXT(reinterpret_cast<const wchar_t*>(buffer.data()), c.Text);
    } else {
      // Each byte is widened by itself, which is right only while the expected text is plain
      // ASCII. The 0xCC filling would show up in the string if the terminator were missing.
      const std::string ansi(reinterpret_cast<const char*>(buffer.data()));
      CHECK_TEXT(std::wstring(ansi.begin(), ansi.end()), c.Text);
    }
  }
  SafeRelease(handler);
  SafeRelease(object);
}

// Hands the handler data objects with and without a usable drop list. Folders are accepted like
// files, but an empty list is refused just as a missing one is.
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
      // The data object lives only inside this block, while the handler is released after it, so
      // the handler must not keep a pointer to it beyond Initialize.
      DropData data(c.Paths, c.OffersDropList);
      CHECK_HR(init->Initialize(nullptr, &data, nullptr), c.Result);
      // One request only, in the failing cases too: the handler must not ask again in another way
      // when no drop list is offered.
      CHECK(data.GetDataCount == 1);
      CHECK(data.AllUnlocked());
      // Every medium handed out was released through ReleaseStgMedium.
      CHECK(data.MediumOwner.RefCount == 1);
    }
    SafeRelease(init);
    SafeRelease(object);
  }
}

// Follows a selection from Initialize to the started program: two selections are collected, wrong
// commands are refused, then offset 0 must write one list file and pass its path to Velotool.exe.
// The steps share the handler and the temporary folder, so the file counts depend on their order.
void TestInvokeCommand() {
  g_section = "InvokeCommand";
  // CreateDirectoryW makes one level at a time, so the parent must precede Album. Results are
  // ignored because the folders may already exist from an earlier run.
  CreateDirectoryW(L"C:\\vt temp dir", nullptr);
  CreateDirectoryW(L"C:\\vt data", nullptr);
  CreateDirectoryW(L"C:\\vt data\\Album", nullptr);
  // A temporary folder with blanks: the "@" argument must still arrive as one.
  SetEnvironmentVariableW(L"TMP", kTempFolder);
  // The Windows lookup of the temporary folder tries TMP before TEMP, so both are pointed at the
  // same place.
  SetEnvironmentVariableW(L"TEMP", kTempFolder);

  wchar_t modulePath[MAX_PATH] = {};
  GetModuleFileNameW(Module(), modulePath, MAX_PATH);
  const std::wstring moduleText = modulePath;
  const std::wstring startsLog = moduleText.substr(0, moduleText.rfind(L'\\') + 1) +
                                 L"velotool-starts.txt";
  // Leftovers from an earlier run would upset the file counts and the comparison of the start
  // record below.
  DeleteFileW(startsLog.c_str());
  for (const std::wstring& name : ListFilesIn(kTempFolder)) {
    DeleteFileW((kTempFolder + name).c_str());
  }

  // Builds a path longer than MAX_PATH (260): the loop stops at 290 characters or more and the
  // file name adds nine, giving at least 299. The folders are never created; only the text of the
  // path matters.
  std::wstring longPath = kDataFolder;
  while (longPath.size() < 290) longPath += L"a long folder name\\";
  longPath += L"track.wav";
  // Holds accented letters, a dash and a symbol that takes two UTF-16 units, so a detour through
  // an ANSI code page would damage the name. The second entry is a folder.
  const std::vector<std::wstring> firstSelection = {
      std::wstring(kDataFolder) + L"Bj\u00F6rk \u2013 J\u00F3ga \U0001F3B5.mp3",
      std::wstring(kDataFolder) + L"Album"};
  const std::vector<std::wstring> secondSelection = {longPath};

  // Both interfaces must come from the same object, since Initialize stores the paths in it and
  // InvokeCommand reads them from there.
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
  // A verb pointer whose high part is zero is a command offset and not a string. Only offset 0
  // exists, so 1 must be refused just like the text "open" before it.
  invocation.lpVerb = MAKEINTRESOURCEA(1);
  CHECK_HR(handler->InvokeCommand(&invocation), E_INVALIDARG);
  // A refused command must fail before any list file is written.
  CHECK(ListFilesIn(kTempFolder).empty());

  g_section = "InvokeCommand offset 0";
  invocation.lpVerb = MAKEINTRESOURCEA(0);
  CHECK_HR(handler->InvokeCommand(&invocation), S_OK);
  const std::vector<std::wstring> listFiles = ListFilesIn(kTempFolder);
  CHECK(listFiles.size() == 1);
  if (listFiles.size() == 1) {
    const std::wstring listPath = kTempFolder + listFiles[0];
    if (!IsListFileName(listFiles[0])) Fail(__LINE__, "list file name " + Narrow(listFiles[0]));

    // The file is UTF-16 little-endian: the mark FF FE, then each path followed by CR LF.
    // In-memory wide characters already have that layout on Windows, so a path of n units adds 2n
    // + 4 bytes.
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
    // Polls up to 400 times at 50 ms, about 20 seconds. The newline ends a record, so waiting for
    // it avoids comparing one that is only half written.
    for (int i = 0; i < 400 && starts.find('\n') == std::string::npos; ++i) {
      Sleep(50);
      starts = ReadBytes(startsLog);
    }
    // The brackets show where an argument begins and ends. A path split at its blanks would not
    // give this single bracketed text.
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
  // The list file of the successful start is still there, so the failed one makes two.
  CHECK(ListFilesIn(kTempFolder).size() == 2);
  // Puts the program back under its own name for the tests that follow.
  MoveFileW(setAside.c_str(), program.c_str());

  SafeRelease(handler);
  SafeRelease(init);
  SafeRelease(object);
}

// Removes the Approved key, expects registration to fail, then recreates the key and registers
// again. The second call matters beyond its own check, as it leaves the handler registered.
void TestRegisterWithoutApproval() {
  g_section = "DllRegisterServer without the Approved key";
  constexpr const wchar_t* kParent = L"Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions";
  auto registerServer = reinterpret_cast<ModuleExport>(
      reinterpret_cast<void*>(GetProcAddress(Module(), "DllRegisterServer")));
  HKEY parent = nullptr;
  CHECK(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kParent, 0, KEY_ALL_ACCESS, &parent) == ERROR_SUCCESS);
  if (!registerServer || !parent) return;
  // RegDeleteTreeW takes the key together with all its values; afterwards only the handler's own
  // entry is written again. Opening the parent with full access under HKEY_LOCAL_MACHINE needs
  // administrator rights.
  CHECK(RegDeleteTreeW(parent, L"Approved") == ERROR_SUCCESS);
  CHECK_HR(registerServer(), E_ACCESSDENIED);
  HKEY approved = nullptr;
  CHECK(RegCreateKeyExW(parent, L"Approved", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &approved,
                        nullptr) == ERROR_SUCCESS);
  CHECK_HR(registerServer(), S_OK);
  wchar_t value[64] = {};
  DWORD size = sizeof value;
  // The value's name is the class id in text form and its content the description. RRF_RT_REG_SZ
  // makes the read fail if the value has another type.
  CHECK(RegGetValueW(approved, nullptr, kExpected.ClassId, RRF_RT_REG_SZ, nullptr, value, &size) ==
        ERROR_SUCCESS);
  CHECK_TEXT(value, L"Velotune's Shell Extension");
  RegCloseKey(approved);
  RegCloseKey(parent);
}

// Walks the type library from the handler's IDispatch: the dispatch description, its interface
// side and base, the library that contains them, and the class entry. It ends with IDispatch calls
// that must fail because the interface has no members of its own.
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
  // There is a single description, so index 0 is the only valid one and 1 must be refused.
  CHECK_HR(dispatch->GetTypeInfo(1, 0, &info), DISP_E_BADINDEX);
  CHECK_HR(dispatch->GetTypeInfo(0, 0, &info), S_OK);
  // Another locale must give the same pointer as the call before. Both calls add a reference, so
  // again is released separately although it equals info.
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
  // Index -1 is the agreed way to get from the dispatch description of a dual interface to its
  // vtable description.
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
    // On an interface description, index 0 names the interface it derives from.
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
      // The system kind is taken from kExpected because it differs between 32-bit and 64-bit
      // builds.
      CHECK(libAttributes->syskind == kExpected.SysKind);
      library->ReleaseTLibAttr(libAttributes);
    }
    // Index -1 asks for the name and description of the library itself instead of one of its
    // types.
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
  // The interface id argument is reserved and must be IID_NULL. Anything else has to be refused as
  // an unknown interface, before the name is even looked up.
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

// Runs the tests in one single-threaded apartment, as the shell does for such handlers. Failed
// checks do not stop the run, so later tests still execute.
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
  TestInvokeWithoutListFile();
  TestInvokeWithoutFiles();
  TestTypeLibrary();
  // Comes after the tests that create the handler through COM, because it rewrites the
  // registration they depend on.
  TestRegisterWithoutApproval();
  g_section = "after release";
  // Must come before CoUninitialize, which unloads the DLL. S_FALSE here would mean that some test
  // left a handler or a lock behind.
  CHECK_HR(CanUnloadNow(), S_OK);
  CoUninitialize();
  std::printf("%s: %d checks made, %d failed\n", Narrow(kExpected.DllName).c_str(), g_checks,
              g_failures);
  // The cap keeps the exit code meaningful where only its low eight bits survive: 256 failures
  // would otherwise read as 0, which means success.
  return g_failures > 100 ? 100 : g_failures;
}
