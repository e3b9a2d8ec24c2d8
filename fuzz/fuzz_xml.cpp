// Fuzz target: the engine's XML reader over the input as plain text and as
// scrambled text, each parsed tree walked through every accessor.
#include <cstddef>
#include <cstdint>

#include "cmorvane_utils_xml.h"
#include "fuzz_common.h"

namespace {

// Visits every node and attribute without recursion (documents nest deeply).
std::size_t Walk(CXMLNode* fp_pRoot) {
  std::size_t tmp_uSum = 0;
  std::vector<CXMLNode*> tmp_vPending{fp_pRoot};
  while (!tmp_vPending.empty()) {
    CXMLNode* tmp_pNode = tmp_vPending.back();
    tmp_vPending.pop_back();
    tmp_uSum += std::char_traits<char>::length(tmp_pNode->GetName());
    for (tmp_pNode->FirstAttribute(); tmp_pNode->GetAttributeName() != nullptr;
         tmp_pNode->NextAttribute())
      tmp_uSum += std::char_traits<char>::length(tmp_pNode->GetAttribute(tmp_pNode->GetAttributeName()));
    for (int i = 0; i < tmp_pNode->GetAttributeCount(); ++i)
      tmp_uSum += std::char_traits<char>::length(tmp_pNode->GetAttributeNameAt(i));
    for (int i = 0; i < tmp_pNode->GetChildCount(); ++i) tmp_vPending.push_back(tmp_pNode->GetChild(i));
  }
  return tmp_uSum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* fp_pData, std::size_t fp_uSize) {
  m2dfuzz::Init();
  const int tmp_iSize = static_cast<int>(fp_uSize);
  for (bool tmp_bScrambled : {false, true}) {
    m2dfuzz::Guard([&] {
      CXMLDocument tmp_Doc;
      tmp_Doc.LoadFromBuffer(reinterpret_cast<const char*>(fp_pData), tmp_iSize, tmp_bScrambled);
      tmp_Doc.Parse();
      Walk(tmp_Doc.GetRoot());
    });
  }
  // The file reader too (its CR LF rule differs from the buffer's).
  m2dfuzz::WriteFile("fuzz.xml", fp_pData, fp_uSize);
  m2dfuzz::Guard([&] {
    CXMLDocument tmp_Doc;
    tmp_Doc.LoadFromFile("fuzz.xml", false);
    tmp_Doc.Parse();
    Walk(tmp_Doc.GetRoot());
  });
  return 0;
}
