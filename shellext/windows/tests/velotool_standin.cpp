// Stands in for Velotool.exe beside the extension under test: appends one line per start
// to velotool-starts.txt in its own folder, each argument (without the program's own
// name) between < and >, in UTF-8, so that the test sees how the arguments arrived.

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::wstring line;
  for (int i = 1; arguments && i < count; ++i) line += L"<" + std::wstring(arguments[i]) + L">";
  line += L"\n";
  LocalFree(arguments);

  std::wstring logPath(32768, L'\0');
  logPath.resize(GetModuleFileNameW(nullptr, logPath.data(), static_cast<DWORD>(logPath.size())));
  logPath = logPath.substr(0, logPath.rfind(L'\\') + 1) + L"velotool-starts.txt";

  HANDLE log = CreateFileW(logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log == INVALID_HANDLE_VALUE) return 1;
  const std::string bytes = Utf8(line);
  DWORD written = 0;
  const BOOL ok = WriteFile(log, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(log);
  return ok ? 0 : 1;
}
