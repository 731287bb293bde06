#include "core/ini_file.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include "core/file_name_bytes.h"

namespace vt::core {

namespace {

// Larger files are no preferences file of ours; reading them whole would only waste memory.

QString SectionName(const QString& line) {
  const QString t = line.trimmed();
  if (t.size() < 2 || !t.startsWith(u'[')) return {};
  const qsizetype close = t.indexOf(u']');
  if (close < 0) return {};
  return t.mid(1, close - 1).trimmed();
}

bool IsSectionLine(const QString& line) {
  const QString t = line.trimmed();
  return t.startsWith(u'[') && t.contains(u']');
}

// The key of a "key=value" line, or an empty text for comments and other lines.
QString KeyOf(const QString& line) {
  const QString t = line.trimmed();
  if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'[')) return {};
  const qsizetype eq = t.indexOf(u'=');
  if (eq <= 0) return {};
  return t.left(eq).trimmed();
}

// Calls add(start, length, endLength) for each line of a text or of bytes; a line ends at
// "\r\n", "\n" or "\r", the last one perhaps at the end alone.
template <typename Sequence, typename Add>
void ForEachLine(const Sequence& s, Add add) {
  const qsizetype n = s.size();
  qsizetype start = 0;
  while (start < n) {
    qsizetype i = start;
    while (i < n && s[i] != u'\r' && s[i] != u'\n') ++i;
    qsizetype endLength = 0;
    if (i < n) endLength = s[i] == u'\r' && i + 1 < n && s[i + 1] == u'\n' ? 2 : 1;
    add(start, i - start, endLength);
    start = i + endLength;
  }
}

// An editor or a careless script may have put byte-order marks before the one that selects the
// encoding; they are no part of the first line's text, which would otherwise name no section.
QString WithoutMarks(QString text) {
  qsizetype n = 0;
  while (n < text.size() && text[n] == QChar(0xFEFF)) ++n;
  return n == 0 ? text : text.mid(n);
}

}  // namespace

IniFile IniFile::FromBytes(const QByteArray& bytes) {
  IniFile file;
  if (bytes.startsWith("\xFF\xFE")) {
    file.m_encoding = Encoding::Utf16LE;
    QByteArray body = bytes.mid(2);
    if (body.size() % 2 != 0) body.chop(1);  // a truncated last code unit cannot be read
    QStringDecoder decoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
    const QString text = WithoutMarks(decoder(body));
    ForEachLine(text, [&](qsizetype start, qsizetype length, qsizetype endLength) {
      file.m_lines.push_back({text.mid(start, length), text.mid(start + length, endLength), std::nullopt});
    });
    return file;
  }
  QByteArray body = bytes;
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    file.m_encoding = Encoding::Utf8WithMark;
    body = bytes.mid(3);
  }
  // Split the bytes rather than the decoded text, so that each line keeps its own bytes.
  ForEachLine(body, [&](qsizetype start, qsizetype length, qsizetype endLength) {
    // Through the file-name mapping: a hand-written file may hold a folder whose name is not
    // UTF-8, and that folder's bytes must come out of the value (and go back in) unchanged.
    const QByteArray raw = body.mid(start, length);
    const QString text = start == 0 ? WithoutMarks(DecodeFileName(raw)) : DecodeFileName(raw);
    file.m_lines.push_back({text, QString::fromLatin1(body.mid(start + length, endLength)), raw});
  });
  return file;
}

int IniFile::FindSection(const QString& section) const {
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    if (IsSectionLine(m_lines[i].Text) &&
        SectionName(m_lines[i].Text).compare(section, Qt::CaseInsensitive) == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int IniFile::FindKey(int header, const QString& key) const {
  for (std::size_t i = static_cast<std::size_t>(header) + 1; i < m_lines.size(); ++i) {
    if (IsSectionLine(m_lines[i].Text)) break;
    if (KeyOf(m_lines[i].Text).compare(key, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  }
  return -1;
}

std::optional<QString> IniFile::Value(const QString& section, const QString& key) const {
  const int header = FindSection(section);
  if (header < 0) return std::nullopt;
  const int at = FindKey(header, key);
  if (at < 0) return std::nullopt;
  const QString& t = m_lines[static_cast<std::size_t>(at)].Text;
  return t.mid(t.indexOf(u'=') + 1).trimmed();
}

QString IniFile::NewLineEnd() const {
  for (const Line& line : m_lines) {
    if (!line.End.isEmpty()) return line.End;
  }
  return QStringLiteral("\r\n");
}

void IniFile::SetValue(const QString& section, const QString& key, const QString& value) {
  const QString text = key + u'=' + value;
  const QString end = NewLineEnd();
  int header = FindSection(section);
  if (header < 0) {
    if (!m_lines.empty() && m_lines.back().End.isEmpty()) m_lines.back().End = end;
    m_lines.push_back({u'[' + section + u']', end, std::nullopt});
    m_lines.push_back({text, end, std::nullopt});
    return;
  }
  if (const int at = FindKey(header, key); at >= 0) {
    Line& line = m_lines[static_cast<std::size_t>(at)];
    line.Text = text;
    line.Raw.reset();
    return;
  }
  // After the last non-blank line of the section, so blank lines keep separating sections.
  std::size_t insertAt = static_cast<std::size_t>(header) + 1;
  for (std::size_t i = insertAt; i < m_lines.size() && !IsSectionLine(m_lines[i].Text); ++i) {
    if (!m_lines[i].Text.trimmed().isEmpty()) insertAt = i + 1;
  }
  if (m_lines[insertAt - 1].End.isEmpty()) m_lines[insertAt - 1].End = end;
  m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), Line{text, end, std::nullopt});
}

QByteArray IniFile::ToBytes() const {
  if (m_encoding == Encoding::Utf16LE) {
    QString text;
    for (const Line& line : m_lines) text += line.Text + line.End;
    QStringEncoder encoder(QStringEncoder::Utf16LE);
    return QByteArray("\xFF\xFE", 2) + QByteArray(encoder(text));
  }
  QByteArray bytes = m_encoding == Encoding::Utf8WithMark ? QByteArray("\xEF\xBB\xBF") : QByteArray();
  for (const Line& line : m_lines) bytes += (line.Raw ? *line.Raw : EncodeFileName(line.Text)) + line.End.toLatin1();
  return bytes;
}

}  // namespace vt::core
