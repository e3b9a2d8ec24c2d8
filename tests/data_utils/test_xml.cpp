// The XML reader: the parse rules as a table of documents and expected trees
// (a compact dump), the attribute walk, loading from memory and from files,
// descrambling and the empty-buffer error.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cmorvane_utils_xml.h"
#include "test_support.h"

namespace {

// name{attr=value,...}(child child ...); children and attributes only when present.
std::string Dump(const CXMLNode& fp_rNode) {
  // Builds a compact string for a node: its name, then its attributes sorted by name in braces,
  // then its children, separated by spaces, in parentheses. For example, a root r with k="v" and
  // one empty child c gives "r{k=v}(c)". A root with an empty name and nothing else gives "",
  // which is what the tables expect when nothing was parsed.
  std::string tmp_str = fp_rNode.name;
  if (!fp_rNode.attributes.empty()) {
    tmp_str += '{';
    bool tmp_bFirst = true;
    // The attributes are sorted on a copy, so the dump reads the same whatever order the node
    // stores them in. Document order is checked separately through GetAttributeNameAt.
    std::vector<CXMLNode::SAttribute> tmp_vByName = fp_rNode.attributes;
    std::sort(tmp_vByName.begin(), tmp_vByName.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    // The structured binding takes the two members of SAttribute in declaration order, name first
    // and value second.
    for (const auto& [tmp_k, tmp_v] : tmp_vByName) {
      if (!tmp_bFirst) tmp_str += ',';
      tmp_bFirst = false;
      tmp_str += tmp_k + "=" + tmp_v;
    }
    tmp_str += '}';
  }
  if (!fp_rNode.children.empty()) {
    tmp_str += '(';
    for (size_t i = 0; i < fp_rNode.children.size(); ++i) {
      if (i > 0) tmp_str += ' ';
      // Every dumped child also checks its back-link, so each table case verifies the parent
      // pointers of the whole tree. Dump recurses, so it is only used on shallow trees.
      EXPECT_EQ(fp_rNode.children[i]->parent, &fp_rNode);
      tmp_str += Dump(*fp_rNode.children[i]);
    }
    tmp_str += ')';
  }
  return tmp_str;
}

// Loads the text without descrambling, parses it, and checks that the root has no parent before
// dumping it.
std::string ParseDump(const std::string& fp_strText) {
  CXMLDocument tmp_Doc;
  tmp_Doc.LoadFromBuffer(fp_strText.data(), static_cast<int>(fp_strText.size()), false);
  tmp_Doc.Parse();
  EXPECT_EQ(tmp_Doc.GetRoot()->parent, nullptr);
  return Dump(*tmp_Doc.GetRoot());
}

// XOR with a fixed byte undoes itself, so this one function both makes stored data and gives the
// text expected back from it. The cast through unsigned char makes the XOR work on the byte value.
std::string Scramble(const std::string& fp_strPlain) {
  std::string tmp_str = fp_strPlain;
  for (char& c : tmp_str) c = static_cast<char>(static_cast<unsigned char>(c) ^ 0xB3);
  return tmp_str;
}

// label is printed when a case fails, and tree is the expected Dump. An empty tree means the root
// kept an empty name.
struct ParseCase {
  const char* label;
  std::string text;
  std::string tree;
};

TEST(XMLReader, ParseRules) {
  const ParseCase kCases[] = {
      {"repeated attribute: last wins", R"(<a x="1" x="2"/>)", "a{x=2}"},
      {"attributes kept in name order", R"(<a b="1" a="2">)", "a{a=2,b=1}"},
      {"blanks around =", R"(<item name = "v w">)", "item{name=v w}"},
      {"tab and line feed around =", "<r a\n=\t\"1\"\n\tb=\"2\"\n/>", "r{a=1,b=2}"},
      {"single quotes do not delimit", R"(<item name='v'><c k="1"/></item>)", "item{name=1}"},
      {"values taken literally", R"(<t v="a &amp; b" w="x>y<z" u="l1
l2	t"/>)",
       "t{u=l1\nl2\tt,v=a &amp; b,w=x>y<z}"},
      {"element text dropped", R"(<r>text<c/>more</r>)", "r(c)"},
      {"end tag closes whatever is open", R"(<r><a></b><c/></r>)", "r(a c)"},
      {"nesting", R"(<r><a><b/><b x="1"></b></a><c /></r>)", "r(a(b b{x=1}) c)"},
      {"nothing after the root is read", R"(<r><a/></r><s/><t>)", "r(a)"},
      {"empty root ends the parse", R"(<r/><s/>)", "r"},
      {"declaration and comment before the root", R"(<?xml version="1.0"?><!-- c --><r/>)", "r"},
      {"declaration inside an element", R"(<r><?pi a="1"?><c/></r>)", "r(c)"},
      {"comment hides markup", R"(<r><!-- <x/> --><c/></r>)", "r(c)"},
      {"comment search starts three after <", R"(<!--><r/>--><s/>)", "s"},
      {"shortest closed comment", R"(<!---><r/>)", "r"},
      {"doctype is a comment without end", R"(<!DOCTYPE r><r/>)", ""},
      {"end tag before the first start tag ends the parse", R"(</x><r/>)", ""},
      {"no markup at all", "just text", ""},
      {"ends inside a value", R"(<r><a x="1"><b y="2)", "r(a{x=1}(b))"},
      {"ends inside a comment", R"(<r><a/><!-- <b/>)", "r(a)"},
      {"ends inside a start tag", R"(<r a="1")", "r{a=1}"},
      {"ends after <", "<r><", "r()"},
      {"malformed name swallows / and >", R"(<r a/><c/>)", "r"},
      {"quotes can be part of a name", R"(<r "a"="1"/>)", "r{\"a\"=1}"},
      {"lone / is an attribute name", R"(<r / x="1"><c/></r>)", "r{/=1}(c)"},
      {"name ends at tab, line feed, / or >", "<r\tx=\"1\"><a\n/><b/><c></c></r>", "r{x=1}(a b c)"},
  };
  // EXPECT rather than ASSERT, and a fresh document for each case, so every failing rule is
  // reported in one run.
  for (const ParseCase& tmp_rCase : kCases) {
    EXPECT_EQ(ParseDump(tmp_rCase.text), tmp_rCase.tree) << tmp_rCase.label;
  }
}

// The declaration's attributes come back as a std::map, so the comparison ignores their order.
// Blanks around = are accepted here as they are in elements.
TEST(XMLReader, DeclarationIsStored) {
  const std::string tmp_strText = R"(<?xml version="1.0" encoding = "x y"?><!-- c --><r/>)";
  CXMLDocument tmp_Doc;
  tmp_Doc.LoadFromBuffer(tmp_strText.data(), static_cast<int>(tmp_strText.size()), false);
  tmp_Doc.Parse();
  EXPECT_EQ(tmp_Doc.GetDeclarationName(), "xml");
  // The map literal lists encoding before version, matching std::map's key order.
  const std::map<std::string, std::string> tmp_mExpected = {{"encoding", "x y"},
                                                            {"version", "1.0"}};
  EXPECT_EQ(tmp_Doc.GetDeclarationAttributes(), tmp_mExpected);
  EXPECT_STREQ(tmp_Doc.GetRoot()->GetName(), "r");
  EXPECT_EQ(tmp_Doc.GetRoot()->GetChildCount(), 0);
}

TEST(XMLReader, NodeAccessors) {
  const std::string tmp_strText = R"(<r zeta="3" alpha="1" mid="" ><c1/><c2/></r>)";
  CXMLDocument tmp_Doc;
  tmp_Doc.LoadFromBuffer(tmp_strText.data(), static_cast<int>(tmp_strText.size()), false);
  tmp_Doc.Parse();
  CXMLNode* tmp_pRoot = tmp_Doc.GetRoot();

  ASSERT_EQ(tmp_pRoot->GetChildCount(), 2);
  EXPECT_STREQ(tmp_pRoot->GetChild(1)->GetName(), "c2");
  EXPECT_EQ(tmp_pRoot->GetChild(-1), nullptr);
  EXPECT_EQ(tmp_pRoot->GetChild(2), nullptr);
  EXPECT_EQ(tmp_pRoot->GetChild(0)->GetChild(0), nullptr);
  EXPECT_EQ(tmp_pRoot->GetChild(0)->GetParent(), tmp_pRoot);

  // GetAttribute gives "" for a missing name, a name in the wrong case, a null name and an empty
  // value alike, so "" cannot tell absent from present-but-empty.
  EXPECT_STREQ(tmp_pRoot->GetAttribute("alpha"), "1");
  EXPECT_STREQ(tmp_pRoot->GetAttribute("Alpha"), "");
  EXPECT_STREQ(tmp_pRoot->GetAttribute("missing"), "");
  EXPECT_STREQ(tmp_pRoot->GetAttribute(nullptr), "");
  EXPECT_STREQ(tmp_pRoot->GetAttribute("mid"), "");

  // FirstAttribute resets the cursor, GetAttributeName yields nullptr at the end and NextAttribute
  // advances. The walk goes in name order (alpha, mid, zeta), not in document order (zeta, alpha,
  // mid).
  std::string tmp_strWalk;
  tmp_pRoot->FirstAttribute();
  for (const char* n = tmp_pRoot->GetAttributeName(); n != nullptr;
       n = tmp_pRoot->GetAttributeName()) {
    tmp_strWalk += std::string(n) + "=" + tmp_pRoot->GetAttribute(n) + ";";
    tmp_pRoot->NextAttribute();
  }
  EXPECT_EQ(tmp_strWalk, "alpha=1;mid=;zeta=3;");
  tmp_pRoot->NextAttribute();  // past the end: stays there
  EXPECT_EQ(tmp_pRoot->GetAttributeName(), nullptr);

  CXMLNode* tmp_pChild = tmp_pRoot->GetChild(0);
  tmp_pChild->FirstAttribute();
  EXPECT_EQ(tmp_pChild->GetAttributeName(), nullptr);
  // A node that was never walked has its cursor past the end.
  EXPECT_EQ(tmp_pRoot->GetChild(1)->GetAttributeName(), nullptr);
}

// Document order, the last value of a repeated name and the name-order walk,
// below and above the size at which a node indexes its attributes.
TEST(XMLReader, AttributeOrderAndLookupAtEverySize) {
  // For a count of 3 the text is <r n2="2" n1="1" n0="0" n0="last"/>. That gives names n2, n1, n0,
  // and the repeated n0 adds no attribute but replaces its value.
  for (const int tmp_iCount : {1, 15, 16, 17, 200}) {
    SCOPED_TRACE(tmp_iCount);
    std::string tmp_strText = "<r";
    std::vector<std::string> tmp_vNames;
    for (int i = tmp_iCount - 1; i >= 0; --i) {
      const std::string tmp_strNumber = std::to_string(i);
      tmp_vNames.push_back(std::string("n").append(tmp_strNumber));
      tmp_strText.append(" n").append(tmp_strNumber).append("=\"").append(tmp_strNumber).append("\"");
    }
    tmp_strText += " n0=\"last\"/>";
    CXMLDocument tmp_Doc;
    tmp_Doc.LoadFromBuffer(tmp_strText.data(), static_cast<int>(tmp_strText.size()), false);
    tmp_Doc.Parse();
    CXMLNode* tmp_pRoot = tmp_Doc.GetRoot();
    ASSERT_EQ(tmp_pRoot->GetAttributeCount(), tmp_iCount);
    for (int i = 0; i < tmp_iCount; ++i) {
      // Index i holds the name written i-th, and its value is count-1-i, except the last one,
      // whose value was overwritten by "last".
      EXPECT_EQ(tmp_pRoot->GetAttributeNameAt(i), tmp_vNames[static_cast<size_t>(i)]);
      EXPECT_STREQ(tmp_pRoot->GetAttribute(tmp_vNames[static_cast<size_t>(i)].c_str()),
                   i == tmp_iCount - 1 ? "last" : std::to_string(tmp_iCount - 1 - i).c_str());
    }
    // "n" is a prefix of every name but not itself a name, so the lookup must match whole names
    // only.
    EXPECT_STREQ(tmp_pRoot->GetAttribute("n"), "");
    std::vector<std::string> tmp_vWalk;
    tmp_pRoot->FirstAttribute();
    for (const char* n = tmp_pRoot->GetAttributeName(); n != nullptr; n = tmp_pRoot->GetAttributeName()) {
      tmp_vWalk.emplace_back(n);
      tmp_pRoot->NextAttribute();
    }
    // std::sort orders the strings bytewise, so n10 comes before n2. The walk must match that
    // order, not the numeric one.
    std::sort(tmp_vNames.begin(), tmp_vNames.end());
    EXPECT_EQ(tmp_vWalk, tmp_vNames);
  }
}

// A second Parse must replace the tree and the declaration rather than add to them. This shows as
// one child and one declaration attribute.
TEST(XMLReader, ParseTwiceRebuildsTheTree) {
  const std::string tmp_strText = R"(<?a x="1"?><r k="v"><c/></r>)";
  CXMLDocument tmp_Doc;
  tmp_Doc.LoadFromBuffer(tmp_strText.data(), static_cast<int>(tmp_strText.size()), false);
  tmp_Doc.Parse();
  tmp_Doc.Parse();
  EXPECT_EQ(Dump(*tmp_Doc.GetRoot()), "r{k=v}(c)");
  EXPECT_EQ(tmp_Doc.GetDeclarationAttributes().size(), 1u);
}

// Nesting deep enough that a recursive walk would run out of stack.
TEST(XMLReader, DeepNestingParsesAndFrees) {
  // 300000 unclosed "<a>" tags, 3 bytes each (hence the reserve), parse into a single chain of
  // nodes.
  constexpr int kDepth = 300000;
  std::string tmp_strText;
  tmp_strText.reserve(kDepth * 3);
  for (int i = 0; i < kDepth; ++i) tmp_strText += "<a>";
  CXMLDocument* tmp_pDoc = new CXMLDocument;
  tmp_pDoc->LoadFromBuffer(tmp_strText.data(), static_cast<int>(tmp_strText.size()), false);
  tmp_pDoc->Parse();
  // The count starts at 1 for the root and adds one for each node that has exactly one child. The
  // deepest node has none, so a full chain counts kDepth. The loop is iterative because Dump's
  // recursion would not fit on the stack.
  int tmp_iDepth = 1;
  for (CXMLNode* n = tmp_pDoc->GetRoot(); n->GetChildCount() == 1; n = n->GetChild(0)) ++tmp_iDepth;
  EXPECT_EQ(tmp_iDepth, kDepth);
  // The explicit delete makes the document's destructor free the whole chain within the test.
  delete tmp_pDoc;
}

TEST(XMLReader, LoadFromBufferDropsCarriageReturns) {
  // LoadFromBuffer drops every carriage return, including the one inside the quoted value, so
  // "1\r2" becomes "12".
  const std::string tmp_strText = "<r\r\n a=\"1\r2\"\r\n/>\r\n";
  CXMLDocument tmp_Doc;
  tmp_Doc.LoadFromBuffer(tmp_strText.data(), static_cast<int>(tmp_strText.size()), false);
  EXPECT_EQ(tmp_Doc.GetText(), "<r\n a=\"12\"\n/>\n");
  tmp_Doc.Parse();
  EXPECT_EQ(Dump(*tmp_Doc.GetRoot()), "r{a=12}");
}

TEST(XMLReader, LoadFromBufferDescrambles) {
  // 0xBE scrambles to 13: a stored 13 is data, only a descrambled 13 is dropped.
  const std::string tmp_strPlain = "<r a=\"\xBE\">\r\n<c/>\r\n</r>\r\n";
  const std::string tmp_strStored = Scramble(tmp_strPlain);
  // If no stored byte were 13, this test could not show that carriage returns are removed only
  // after descrambling.
  ASSERT_NE(tmp_strStored.find('\r'), std::string::npos);

  CXMLDocument tmp_Doc;
  tmp_Doc.LoadFromBuffer(tmp_strStored.data(), static_cast<int>(tmp_strStored.size()), true);
  EXPECT_EQ(tmp_Doc.GetText(), "<r a=\"\xBE\">\n<c/>\n</r>\n");
  tmp_Doc.Parse();
  EXPECT_EQ(Dump(*tmp_Doc.GetRoot()), "r{a=\xBE}(c)");

  // Read without descrambling, the same bytes are no document.
  CXMLDocument tmp_Plain;
  // Read without descrambling, the scrambled bytes do not parse into anything, so the root keeps
  // an empty name.
  tmp_Plain.LoadFromBuffer(tmp_strStored.data(), static_cast<int>(tmp_strStored.size()), false);
  tmp_Plain.Parse();
  EXPECT_STREQ(tmp_Plain.GetRoot()->GetName(), "");
}

TEST(XMLReader, EmptyBufferThrowsPlainText) {
  const std::string tmp_strCRs = "\r\r\r";
  const std::string tmp_strScrambledCRs = Scramble("\r\r");
  struct Case {
    const char* label;
    const char* data;
    int size;
    bool encrypted;
  };
  // The five cases are size 0, a negative size, null data, and input that is empty once carriage
  // returns are dropped, both plain and scrambled.
  const Case kCases[] = {
      {"size 0", "<r/>", 0, false},
      {"negative size", "<r/>", -5, false},
      {"null data", nullptr, 10, false},
      {"only carriage returns", tmp_strCRs.data(), 3, false},
      {"only scrambled carriage returns", tmp_strScrambledCRs.data(), 2, true},
  };
  for (const Case& c : kCases) {
    CXMLDocument tmp_Doc;
    const std::string tmp_strOld = "<old/>";
    // Loading "<old/>" first shows that a failed load also discards the earlier text: GetText is
    // "" after the throw.
    tmp_Doc.LoadFromBuffer(tmp_strOld.data(), 6, false);
    try {
      tmp_Doc.LoadFromBuffer(c.data, c.size, c.encrypted);
      ADD_FAILURE() << c.label << ": no exception";
    } catch (const char* e) {
      EXPECT_STREQ(e, "XMLERROR: buffer is empty.") << c.label;
    }
    EXPECT_EQ(tmp_Doc.GetText(), "") << c.label;
  }
}

// WriteFile and LoadFromFile are given paths relative to the same folder, and these tests depend
// on both naming the same files.
class XMLReaderFile : public m2dtest::TempDirTest {};

TEST_F(XMLReaderFile, ReadsCRLFAsLineFeed) {
  m2dtest::WriteFile("DATA/pack.xml", "<r>\r\n  <c a=\"x\ry\"/>\r\n</r>\r\n");
  CXMLDocument tmp_Doc;
  tmp_Doc.LoadFromFile("./DATA/pack.xml", false);
  // Unlike LoadFromBuffer, loading from a file only turns each CR LF pair into a line feed. The
  // lone carriage return inside the value survives into the text and the attribute.
  EXPECT_EQ(tmp_Doc.GetText(), "<r>\n  <c a=\"x\ry\"/>\n</r>\n");
  tmp_Doc.Parse();
  EXPECT_EQ(Dump(*tmp_Doc.GetRoot()), "r(c{a=x\ry})");
}

TEST_F(XMLReaderFile, DescramblesWhenAsked) {
  m2dtest::WriteFile("DATA/s.xml", Scramble("<r a=\"1\"><c/></r>"));
  CXMLDocument tmp_Doc;
  tmp_Doc.LoadFromFile("./DATA/s.xml", true);
  tmp_Doc.Parse();
  EXPECT_EQ(Dump(*tmp_Doc.GetRoot()), "r{a=1}(c)");

  CXMLDocument tmp_Raw;
  tmp_Raw.LoadFromFile("./DATA/s.xml", false);
  // With descrambling off, the file's bytes come back exactly as stored.
  EXPECT_EQ(tmp_Raw.GetText(), Scramble("<r a=\"1\"><c/></r>"));
}

TEST_F(XMLReaderFile, MissingOrEmptyFileLeavesDocumentEmpty) {
  m2dtest::WriteFile("empty.xml", "");
  // An empty file, a missing file and a missing folder each leave the text "" without throwing,
  // unlike the empty-buffer case. Parse then yields a root with an empty name.
  for (const char* tmp_pszPath : {"empty.xml", "missing.xml", "nodir/x.xml"}) {
    CXMLDocument tmp_Doc;
    const std::string tmp_strOld = "<old/>";
    tmp_Doc.LoadFromBuffer(tmp_strOld.data(), 6, false);
    tmp_Doc.LoadFromFile(tmp_pszPath, false);
    EXPECT_EQ(tmp_Doc.GetText(), "") << tmp_pszPath;
    tmp_Doc.Parse();
    EXPECT_STREQ(tmp_Doc.GetRoot()->GetName(), "") << tmp_pszPath;
  }
}

TEST_F(XMLReaderFile, PathIsResolvedLikeTheData) {
  m2dtest::WriteFile("DATA/Pack.xml", "<respack/>");
  CXMLDocument tmp_Doc;
  // Backslash separators and different letter case in the path must still find DATA/Pack.xml.
  tmp_Doc.LoadFromFile(".\\data\\PACK.XML", false);
  tmp_Doc.Parse();
  EXPECT_STREQ(tmp_Doc.GetRoot()->GetName(), "respack");
}

}  // namespace
