// A copy of registry keys and values taken before a registration rewrites them, so that a
// registration that fails can put back exactly what was there. Used on the calling thread.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace vt::winext {

class RegistrySnapshot {
 public:
  // Saves the key at root\path with its values and subkeys, or that it is missing.
  [[nodiscard]] LSTATUS SaveTree(HKEY root, const std::wstring& path);
  // Saves whether the key exists, without its content: restoring removes it when it was
  // missing and has become empty (a parent that the registration may create).
  [[nodiscard]] LSTATUS SaveExistence(HKEY root, const std::wstring& path);
  // Saves one value of the key at root\path, or that it is missing.
  [[nodiscard]] LSTATUS SaveValue(HKEY root, const std::wstring& path, const std::wstring& name);

  // Puts back everything saved, the last saved first; goes on past a failure and answers
  // the first one.
  LSTATUS Restore() const;

 private:
  struct Value {
    std::wstring Name;
    DWORD Type = REG_NONE;
    std::vector<BYTE> Data;
  };
  struct Tree {
    std::vector<Value> Values;
    std::vector<std::pair<std::wstring, Tree>> Subkeys;
  };
  enum class Kind { Tree, Existence, Value };
  struct Saved {
    Kind What;
    HKEY Root;
    std::wstring Path;
    bool Existed = false;
    Tree Content;       // Kind::Tree
    Value SavedValue;   // Kind::Value; its Name is the value's name also when it was missing
  };

  static LSTATUS ReadTree(HKEY key, Tree& tree);
  static LSTATUS WriteTree(HKEY key, const Tree& tree);
  static LSTATUS RestoreOne(const Saved& saved);

  std::vector<Saved> m_saved;
};

}  // namespace vt::winext
