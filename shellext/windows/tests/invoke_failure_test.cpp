// InvokeCommand where the selection cannot be handed over: no list file can be reserved in
// the temporary folder (missing, a file, too long for a temporary name, or a folder that
// exists but cannot be written), or the handler was never given a file. It must start nothing and say so by its result, not by S_OK.

#include "com_test_support.h"

#include <algorithm>

namespace vt::comtest {
namespace {

constexpr const wchar_t* kGoodTemp = L"C:\\vt temp dir\\";

std::wstring Environment(const wchar_t* name) {
  std::wstring value(32768, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size())));
  return value;
}

std::wstring StartsLog() { return ModuleFolderOfTest() + L"velotool-starts.txt"; }

void SetTemporaryFolder(const std::wstring& folder) {
  SetEnvironmentVariableW(L"TMP", folder.c_str());
  SetEnvironmentVariableW(L"TEMP", folder.c_str());
}

// After the failed calls, one good invocation; once the stand-in has recorded that start,
// its log shows whether anything started before it.
void ExpectOnlyTheLastStart(IContextMenu* handler, CMINVOKECOMMANDINFO& invocation) {
  SetTemporaryFolder(kGoodTemp);
  CHECK_HR(handler->InvokeCommand(&invocation), S_OK);
  std::string starts;
  for (int i = 0; i < 400 && starts.find('\n') == std::string::npos; ++i) {
    Sleep(50);
    starts = ReadBytes(StartsLog());
  }
  Sleep(200);  // a start from a failed call would have had every chance to show by now
  starts = ReadBytes(StartsLog());
  const size_t lines = static_cast<size_t>(std::count(starts.begin(), starts.end(), '\n'));
  if (lines != 1) Fail(__LINE__, "Velotool.exe starts: \"" + starts + "\", expected exactly one");
}

}  // namespace

void TestInvokeWithoutListFile() {
  g_section = "InvokeCommand without a list file";
  CreateDirectoryW(L"C:\\vt temp dir", nullptr);
  CreateDirectoryW(L"C:\\vt data", nullptr);
  DeleteFileW(StartsLog().c_str());
  for (const std::wstring& name : ListFilesIn(kGoodTemp)) DeleteFileW((kGoodTemp + name).c_str());

  // A folder deep enough that no temporary name fits under the classic limit, and one
  // deeper than the temporary folder's own buffer.
  std::wstring deep = L"C:\\vt deep";
  CreateDirectoryW(deep.c_str(), nullptr);
  while (deep.size() < 250) {
    deep += L"\\folder";
    CreateDirectoryW(deep.c_str(), nullptr);
  }
  std::wstring deeper = deep;
  while (deeper.size() < 300) {
    deeper += L"\\folder";
    CreateDirectoryW(deeper.c_str(), nullptr);
  }
  const std::wstring aFile = L"C:\\vt data\\not a folder.txt";
  HANDLE file = CreateFileW(aFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CHECK(file != INVALID_HANDLE_VALUE);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);

  IUnknown* object = CreateHandler();
  IShellExtInit* init = Query<IShellExtInit>(object, IID_IShellExtInit);
  IContextMenu* handler = Query<IContextMenu>(object, IID_IContextMenu);
  CHECK(init != nullptr && handler != nullptr);
  if (init && handler) {
    DropData selection({L"C:\\vt data\\song.mp3"}, true);
    CHECK_HR(init->Initialize(nullptr, &selection, nullptr), S_OK);
    CMINVOKECOMMANDINFO invocation = {};
    invocation.cbSize = sizeof invocation;
    invocation.nShow = SW_SHOWNORMAL;
    struct Case {
      const char* Label;
      std::wstring Folder;
    };
    std::vector<Case> cases = {
        {"missing temporary folder", L"C:\\vt no such folder\\"},
        {"temporary folder is a file", aFile + L"\\"},
        {"temporary folder too long for a temporary name", deep + L"\\"},
        {"temporary folder longer than the path limit", deeper + L"\\"},
    };
    // The script makes this folder unwritable on the Unix side where it can.
    if (const std::wstring locked = Environment(L"VT_LOCKED_TEMP"); !locked.empty()) {
      CHECK(GetFileAttributesW(locked.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
      cases.push_back({"temporary folder that cannot be written", locked});
    } else {
      std::printf("note: no unwritable folder could be made, that case is left out\n");
    }
    for (const Case& c : cases) {
      g_section = c.Label;
      SetTemporaryFolder(c.Folder);
      const HRESULT hr = handler->InvokeCommand(&invocation);
      if (SUCCEEDED(hr)) Fail(__LINE__, "InvokeCommand succeeded without a list file");
    }
    g_section = "InvokeCommand without a list file: starts";
    ExpectOnlyTheLastStart(handler, invocation);
  }
  SafeRelease(handler);
  SafeRelease(init);
  SafeRelease(object);
  SetTemporaryFolder(kGoodTemp);
}

void TestInvokeWithoutFiles() {
  g_section = "InvokeCommand without files";
  DeleteFileW(StartsLog().c_str());
  SetTemporaryFolder(kGoodTemp);
  for (const std::wstring& name : ListFilesIn(kGoodTemp)) DeleteFileW((kGoodTemp + name).c_str());

  IUnknown* object = CreateHandler();
  IShellExtInit* init = Query<IShellExtInit>(object, IID_IShellExtInit);
  IContextMenu* handler = Query<IContextMenu>(object, IID_IContextMenu);
  CHECK(init != nullptr && handler != nullptr);
  if (init && handler) {
    CMINVOKECOMMANDINFO invocation = {};
    invocation.cbSize = sizeof invocation;
    invocation.nShow = SW_SHOWNORMAL;
    // Never initialised, then initialised with a selection that yields no path.
    CHECK_HR(handler->InvokeCommand(&invocation), E_INVALIDARG);
    DropData empty({}, true);
    CHECK_HR(init->Initialize(nullptr, &empty, nullptr), E_INVALIDARG);
    CHECK_HR(handler->InvokeCommand(&invocation), E_INVALIDARG);
    CHECK(ListFilesIn(kGoodTemp).empty());

    DropData selection({L"C:\\vt data\\song.mp3"}, true);
    CHECK_HR(init->Initialize(nullptr, &selection, nullptr), S_OK);
    ExpectOnlyTheLastStart(handler, invocation);
    CHECK(ListFilesIn(kGoodTemp).size() == 1);
  }
  SafeRelease(handler);
  SafeRelease(init);
  SafeRelease(object);
}

}  // namespace vt::comtest
