#pragma once
// An INI text file edited in place: values are replaced where they stand, missing keys and
// sections are added, and every other line (unknown keys, sections, comments, line ends) is
// kept byte for byte. Encoding: FF FE marks UTF-16 little-endian; anything else is UTF-8, read
// and written through the file-name mapping (core/file_name_bytes.h), so that the bytes of a
// value that is not UTF-8 (a Latin-1 folder) survive. The caller reads and writes the file
// (core/file_system.h), so the path keeps its bytes too.

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace vt::core {

class IniFile {
 public:
  enum class Encoding { Utf8, Utf8WithMark, Utf16LE };

  // Parses the text of a file. Any bytes give some result; in an 8-bit file, bytes that are not
  // UTF-8 become the mapping's lone surrogates, which ToBytes turns back into those bytes.
  [[nodiscard]] static IniFile FromBytes(const QByteArray& bytes);

  // The value of key in section (both compared without regard to case), blanks around it
  // removed; nullopt when absent. The first occurrence counts.
  [[nodiscard]] std::optional<QString> Value(const QString& section, const QString& key) const;
  // Replaces the first occurrence of key in section, or adds it at the end of the section,
  // adding the section at the end of the file when it is missing.
  void SetValue(const QString& section, const QString& key, const QString& value);

  [[nodiscard]] QByteArray ToBytes() const;

 private:
  struct Line {
    QString Text;
    QString End;  // "\r\n", "\n", "\r" or empty for a last line without one
    // An 8-bit file's bytes of the line as read, kept while Text is unchanged: a line that is
    // not valid UTF-8 goes back exactly as it came.
    std::optional<QByteArray> Raw;
  };
  // Index of the section header line, or -1.
  [[nodiscard]] int FindSection(const QString& section) const;
  // Index of the key's line inside the section that starts after header, or -1.
  [[nodiscard]] int FindKey(int header, const QString& key) const;
  [[nodiscard]] QString NewLineEnd() const;

  Encoding m_encoding = Encoding::Utf8;
  std::vector<Line> m_lines;
};

}  // namespace vt::core
