// The engine's small XML reader: elements, double-quoted attributes, <?...?>
// declarations and comments. It is not a general XML parser and never reports
// a syntax error; callers check the root name and the attributes they need.
// Input can be descrambled on load (every byte XORed with 0xB3).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CXMLNode {
 public:
  // One attribute as the text gives it; a name written twice keeps the place
  // of its first occurrence and the value of its last.
  struct SAttribute {
    std::string name;
    std::string value;
  };

  CXMLNode() = default;
  CXMLNode(const CXMLNode&) = delete;
  CXMLNode& operator=(const CXMLNode&) = delete;
  ~CXMLNode();

  const char* GetName() const { return name.c_str(); }
  int GetChildCount() const { return static_cast<int>(children.size()); }
  CXMLNode* GetChild(int index) const;
  // "" for an absent attribute; never null.
  const char* GetAttribute(const char* fp_pszName) const;
  // The walk over the attributes in name order (bytewise): FirstAttribute
  // starts it, GetAttributeName gives the current name (null past the last,
  // and before the first FirstAttribute), NextAttribute moves on.
  void FirstAttribute();
  void NextAttribute();
  const char* GetAttributeName() const;
  CXMLNode* GetParent() const { return parent; }
  // The attributes in document order: the name at fp_iIndex, 0 to
  // GetAttributeCount()-1, or null outside.
  int GetAttributeCount() const { return static_cast<int>(attributes.size()); }
  const char* GetAttributeNameAt(int fp_iIndex) const;
  // Adds an attribute, or gives an existing one its new value.
  void SetAttribute(std::string&& fp_strName, std::string&& fp_strValue);

  void Clear();

  CXMLNode* parent = nullptr;
  std::string name;
  std::vector<SAttribute> attributes;  // document order
  std::vector<CXMLNode*> children;

 private:
  // The slot of the attribute named fp_Name, or -1.
  int FindAttribute(std::string_view fp_Name) const;

  // Nodes are small and read by name a handful of times, so a scan of the
  // attributes is the fastest lookup; a node with very many attributes (only
  // hostile data has them) gets an index by hash so its parse stays linear.
  static constexpr size_t kIndexFrom = 16;
  std::unordered_multimap<size_t, int> attributeIndex;
  std::vector<int> nameOrder;   // slots in name order, made by FirstAttribute
  size_t cursor = SIZE_MAX;     // position in nameOrder; past the end at first
};

class CXMLDocument {
 public:
  CXMLDocument() = default;
  CXMLDocument(const CXMLDocument&) = delete;
  CXMLDocument& operator=(const CXMLDocument&) = delete;

  // A file that cannot be opened or is empty leaves the text empty.
  void LoadFromFile(const char* fp_pszPath, bool fp_bEncrypted);
  // Raises the plain text exception "XMLERROR: buffer is empty." when nothing
  // is left after dropping carriage returns.
  void LoadFromBuffer(const char* fp_pData, int fp_iSize, bool fp_bEncrypted);
  void Parse();
  CXMLNode* GetRoot() { return &root; }

  const std::string& GetText() const { return text; }
  const std::string& GetDeclarationName() const { return declarationName; }
  const std::map<std::string, std::string>& GetDeclarationAttributes() const {
    return declarationAttributes;
  }

  static constexpr unsigned char kScrambleKey = 0xB3;

 private:
  static void Descramble(std::string* fp_pText);

  std::string text;
  std::map<std::string, std::string> declarationAttributes;
  std::string declarationName;
  CXMLNode root;
};
