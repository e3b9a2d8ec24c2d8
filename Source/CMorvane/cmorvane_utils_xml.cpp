// The engine's XML reader: loading (with optional descrambling) and the
// one-pass, five-state parse into a tree of CXMLNode. Every read goes through
// CharAt, which yields 0 at or beyond the end, so no input can make the parser
// read outside its text.
#include "cmorvane_utils_xml.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

#include "Platform/os/os.h"

// {==== CXMLNode ==============================================================

CXMLNode::~CXMLNode() {
  Clear();
}

// Deletes the subtree without recursion: a deeply nested document from data
// must not be able to overflow the stack on its way out.
void CXMLNode::Clear() {
  std::vector<CXMLNode*> tmp_vPending;
  tmp_vPending.swap(children);
  while (!tmp_vPending.empty()) {
    CXMLNode* tmp_pNode = tmp_vPending.back();
    tmp_vPending.pop_back();
    for (CXMLNode* tmp_pChild : tmp_pNode->children) tmp_vPending.push_back(tmp_pChild);
    tmp_pNode->children.clear();
    delete tmp_pNode;
  }
  attributes.clear();
  attributeIndex.clear();
  nameOrder.clear();
  cursor = SIZE_MAX;
  name.clear();
}

CXMLNode* CXMLNode::GetChild(int index) const {
  if (index < 0 || index >= GetChildCount()) return nullptr;
  return children[static_cast<size_t>(index)];
}

int CXMLNode::FindAttribute(std::string_view fp_Name) const {
  if (attributes.size() < kIndexFrom) {
    for (size_t i = 0; i < attributes.size(); ++i) {
      if (attributes[i].name == fp_Name) return static_cast<int>(i);
    }
    return -1;
  }
  const auto [tmp_itFirst, tmp_itLast] = attributeIndex.equal_range(std::hash<std::string_view>{}(fp_Name));
  for (auto it = tmp_itFirst; it != tmp_itLast; ++it) {
    if (attributes[static_cast<size_t>(it->second)].name == fp_Name) return it->second;
  }
  return -1;
}

void CXMLNode::SetAttribute(std::string&& fp_strName, std::string&& fp_strValue) {
  const int tmp_iAt = FindAttribute(fp_strName);
  if (tmp_iAt >= 0) {
    attributes[static_cast<size_t>(tmp_iAt)].value = std::move(fp_strValue);
    return;
  }
  attributes.push_back(SAttribute{std::move(fp_strName), std::move(fp_strValue)});
  if (attributes.size() == kIndexFrom) {
    for (size_t i = 0; i < attributes.size(); ++i) {
      attributeIndex.emplace(std::hash<std::string_view>{}(attributes[i].name), static_cast<int>(i));
    }
  } else if (attributes.size() > kIndexFrom) {
    attributeIndex.emplace(std::hash<std::string_view>{}(attributes.back().name),
                           static_cast<int>(attributes.size() - 1));
  }
  nameOrder.clear();
  cursor = SIZE_MAX;
}

const char* CXMLNode::GetAttribute(const char* fp_pszName) const {
  if (fp_pszName == nullptr) return "";
  const int tmp_iAt = FindAttribute(fp_pszName);
  return tmp_iAt < 0 ? "" : attributes[static_cast<size_t>(tmp_iAt)].value.c_str();
}

void CXMLNode::FirstAttribute() {
  nameOrder.resize(attributes.size());
  for (size_t i = 0; i < nameOrder.size(); ++i) nameOrder[i] = static_cast<int>(i);
  std::sort(nameOrder.begin(), nameOrder.end(), [this](int a, int b) {
    return attributes[static_cast<size_t>(a)].name < attributes[static_cast<size_t>(b)].name;
  });
  cursor = 0;
}

void CXMLNode::NextAttribute() {
  if (cursor < nameOrder.size()) ++cursor;
}

const char* CXMLNode::GetAttributeNameAt(int fp_iIndex) const {
  if (fp_iIndex < 0 || fp_iIndex >= GetAttributeCount()) return nullptr;
  return attributes[static_cast<size_t>(fp_iIndex)].name.c_str();
}

const char* CXMLNode::GetAttributeName() const {
  if (cursor >= nameOrder.size()) return nullptr;
  return attributes[static_cast<size_t>(nameOrder[cursor])].name.c_str();
}

// }====

// {==== Loading ===============================================================

void CXMLDocument::LoadFromFile(const char* fp_pszPath, bool fp_bEncrypted) {
  text.clear();
  if (fp_pszPath == nullptr) return;
  const std::string tmp_strPath = os::ResolvePath(fp_pszPath);
  std::FILE* tmp_pFile = std::fopen(tmp_strPath.c_str(), "rb");
  if (tmp_pFile == nullptr) return;
  std::string tmp_strRaw;
  char tmp_aBuf[65536];
  size_t tmp_uRead;
  while ((tmp_uRead = std::fread(tmp_aBuf, 1, sizeof tmp_aBuf, tmp_pFile)) > 0) {
    tmp_strRaw.append(tmp_aBuf, tmp_uRead);
  }
  std::fclose(tmp_pFile);

  // Read as text: a CR LF pair of the file becomes LF, a lone CR stays. The
  // pair is recognised in the stored bytes, before descrambling, as a text
  // stream would do it. Runs without a CR are copied whole.
  text.reserve(tmp_strRaw.size());
  const char* tmp_p = tmp_strRaw.data();
  const char* const tmp_pEnd = tmp_p + tmp_strRaw.size();
  while (tmp_p < tmp_pEnd) {
    const void* tmp_pCR = std::memchr(tmp_p, 13, static_cast<size_t>(tmp_pEnd - tmp_p));
    const char* tmp_pStop = tmp_pCR != nullptr ? static_cast<const char*>(tmp_pCR) : tmp_pEnd;
    text.append(tmp_p, static_cast<size_t>(tmp_pStop - tmp_p));
    if (tmp_pStop == tmp_pEnd) break;
    // A CR: dropped when a LF follows, kept otherwise.
    if (tmp_pStop + 1 >= tmp_pEnd || tmp_pStop[1] != '\n') text.push_back(static_cast<char>(13));
    tmp_p = tmp_pStop + 1;
  }
  if (fp_bEncrypted) Descramble(&text);
}

void CXMLDocument::LoadFromBuffer(const char* fp_pData, int fp_iSize, bool fp_bEncrypted) {
  text.clear();
  if (fp_pData != nullptr && fp_iSize > 0) {
    // Descrambled first, then every carriage return dropped.
    text.assign(fp_pData, static_cast<size_t>(fp_iSize));
    if (fp_bEncrypted) Descramble(&text);
    text.erase(std::remove(text.begin(), text.end(), static_cast<char>(13)), text.end());
  }
  if (text.empty()) throw "XMLERROR: buffer is empty.";
}

void CXMLDocument::Descramble(std::string* fp_pText) {
  for (char& c : *fp_pText) c = static_cast<char>(static_cast<unsigned char>(c) ^ kScrambleKey);
}

// }====

// {==== Parsing ===============================================================

namespace {

// The parse state over one text: a position and the reading rules shared by
// the five states.
class CXMLScanner {
 public:
  explicit CXMLScanner(const std::string& fp_strText) : text(fp_strText) {}

  char CharAt(size_t fp_uPos) const { return fp_uPos < text.size() ? text[fp_uPos] : '\0'; }
  char Peek(size_t fp_uAhead = 0) const { return CharAt(pos + fp_uAhead); }
  bool AtEnd() const { return pos >= text.size(); }

  static bool IsSpace(char fp_c) { return fp_c == ' ' || fp_c == '\t' || fp_c == '\n'; }

  void SkipSpace() {
    while (!AtEnd() && IsSpace(text[pos])) ++pos;
  }

  // Moves to the next occurrence of fp_c; false (and at the end) if there is none.
  bool SkipTo(char fp_c) {
    if (AtEnd()) return false;
    const void* tmp_pFound = std::memchr(text.data() + pos, fp_c, text.size() - pos);
    pos = tmp_pFound != nullptr ? static_cast<size_t>(static_cast<const char*>(tmp_pFound) - text.data())
                                : text.size();
    return !AtEnd();
  }

  // Reads from the position up to (not including) the first whitespace or
  // any of fp_pszStops, or the end of the text.
  std::string ReadName(const char* fp_pszStops) {
    const size_t tmp_uStart = pos;
    while (!AtEnd()) {
      const char tmp_c = text[pos];
      if (IsSpace(tmp_c)) break;
      bool tmp_bStop = false;
      for (const char* p = fp_pszStops; *p != '\0'; ++p) {
        if (*p == tmp_c) tmp_bStop = true;
      }
      if (tmp_bStop) break;
      ++pos;
    }
    return text.substr(tmp_uStart, pos - tmp_uStart);
  }

  // One attribute: the name up to whitespace or '=', everything up to the
  // next double quote skipped, the value taken literally up to the closing
  // quote. False when the text ends before the closing quote; the unfinished
  // attribute is then not stored.
  bool ReadAttribute(std::string* fp_pName, std::string* fp_pValue) {
    *fp_pName = ReadName("=");
    if (!SkipTo('"')) return false;
    ++pos;
    const size_t tmp_uStart = pos;
    if (!SkipTo('"')) return false;
    fp_pValue->assign(text, tmp_uStart, pos - tmp_uStart);
    ++pos;
    return true;
  }

  bool ReadAttribute(CXMLNode* fp_pNode) {
    std::string tmp_strName, tmp_strValue;
    if (!ReadAttribute(&tmp_strName, &tmp_strValue)) return false;
    fp_pNode->SetAttribute(std::move(tmp_strName), std::move(tmp_strValue));
    return true;
  }

  bool ReadAttribute(std::map<std::string, std::string>& fp_rMap) {
    std::string tmp_strName, tmp_strValue;
    if (!ReadAttribute(&tmp_strName, &tmp_strValue)) return false;
    fp_rMap.insert_or_assign(std::move(tmp_strName), std::move(tmp_strValue));
    return true;
  }

  const std::string& text;
  size_t pos = 0;
};

}  // namespace

void CXMLDocument::Parse() {
  root.Clear();
  root.parent = nullptr;
  declarationName.clear();
  declarationAttributes.clear();

  CXMLScanner tmp_Scan(text);
  CXMLNode* tmp_pCurrent = nullptr;  // null until the first start tag

  while (true) {
    // Outside markup: text between elements is dropped.
    if (!tmp_Scan.SkipTo('<')) return;
    const char tmp_cNext = tmp_Scan.Peek(1);

    if (tmp_cNext == '!') {
      // Comment (or any "<!" markup): skipped through the first "-->",
      // searched from three characters after the '<'.
      const size_t tmp_uEnd = text.find("-->", tmp_Scan.pos + 3);
      if (tmp_uEnd == std::string::npos) return;
      tmp_Scan.pos = tmp_uEnd + 3;
      continue;
    }

    if (tmp_cNext == '/') {
      // End tag: its name is not compared with the open element.
      if (!tmp_Scan.SkipTo('>')) return;
      ++tmp_Scan.pos;
      if (tmp_pCurrent == nullptr || tmp_pCurrent == &root) return;
      tmp_pCurrent = tmp_pCurrent->parent;
      continue;
    }

    if (tmp_cNext == '?') {
      tmp_Scan.pos += 2;
      declarationName = tmp_Scan.ReadName("?");
      while (true) {
        tmp_Scan.SkipSpace();
        if (tmp_Scan.AtEnd()) return;
        if (tmp_Scan.Peek() == '?' && tmp_Scan.Peek(1) == '>') {
          tmp_Scan.pos += 2;
          break;
        }
        if (!tmp_Scan.ReadAttribute(declarationAttributes)) return;
      }
      continue;
    }

    // Start tag: the first one fills the root, later ones become the last
    // child of the current element and the new current element.
    ++tmp_Scan.pos;
    CXMLNode* tmp_pNode;
    if (tmp_pCurrent == nullptr) {
      tmp_pNode = &root;
    } else {
      tmp_pNode = new CXMLNode;
      tmp_pNode->parent = tmp_pCurrent;
      tmp_pCurrent->children.push_back(tmp_pNode);
    }
    tmp_pCurrent = tmp_pNode;
    tmp_pNode->name = tmp_Scan.ReadName("/>");

    while (true) {
      tmp_Scan.SkipSpace();
      if (tmp_Scan.AtEnd()) return;
      if (tmp_Scan.Peek() == '/' && tmp_Scan.Peek(1) == '>') {
        tmp_Scan.pos += 2;
        if (tmp_pCurrent == &root) return;
        tmp_pCurrent = tmp_pCurrent->parent;
        break;
      }
      if (tmp_Scan.Peek() == '>') {
        ++tmp_Scan.pos;
        break;
      }
      if (!tmp_Scan.ReadAttribute(tmp_pCurrent)) return;
    }
  }
}

// }====
