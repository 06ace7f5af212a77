// Whatever text is traced, the file stays well-formed XML and reads back as the same characters.
#include "TraceTestSupport.h"

#include "core/trace/MethodTrace.h"

#include <comrt/bstr.h>
#include <comrt/errorinfo.h>
#include <comrt/registry.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace {

// UTF-8 of what a parser must read back: the narrow text's bytes as code points, control characters other than
// tab, line feed and carriage return as their visible symbols.
const char* const kReadBack = "q\" a& l< g> ap' t\t n\n r\r c\xE2\x90\x81 z\xE2\x90\x9F d\x7F e\xC3\xA9 w? end";
// Must change together with kReadBack, character by character: U+0001 comes back as U+2401 (E2 90
// 81), U+001F as U+241F (E2 90 9F), DEL unchanged, and the euro sign as a question mark. The space
// after a hex escape also ends it; without it the "e" after \x7F would count as another digit.
const char16_t* const kHostile = u"q\" a& l< g> ap' t\t n\n r\r c\x01 z\x1F d\x7F e\u00E9 w\u20AC end";

// Searches depth first through the node, its later siblings and their children, and returns the
// first match in document order. A null node ends the recursion with null.
xmlNodePtr FindParameter(xmlNodePtr node, const char* name)
{
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST "Parameter")) {
            // xmlGetProp returns an allocated copy, or null without the attribute, so the copy is
            // released before either way out of this step.
            xmlChar* n = xmlGetProp(node, BAD_CAST "Name");
            const bool match = n != nullptr && xmlStrEqual(n, BAD_CAST name);
            xmlFree(n);
            if (match)
                return node;
        }
        if (xmlNodePtr inner = FindParameter(node->children, name))
            return inner;
    }
    return nullptr;
}

// An absent attribute reads as "<missing>", which makes the comparison fail with a readable text
// instead of building a string from null.
std::string Property(xmlNodePtr node, const char* name)
{
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "<missing>";
    xmlFree(value);
    return text;
}

} // namespace

TEST_F(TraceTest, HostileTextLeavesAWellFormedFileThatReadsBackTheSameCharacters)
{
    // Style sheet under a folder whose name needs escaping too.
    const std::string root = Path("ivi&\"<root>'\xE9");
    ASSERT_EQ(ComRtRegSetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\IVI", "IviStandardRootDir", root), ERROR_SUCCESS);
    std::filesystem::create_directories(root + "/Components/Tessaly");
    std::ofstream(root + "/Components/Tessaly/trace.xslt") << "<x/>";
    OpenTrace("trace & \"odd\"");

    BSTR input = SysAllocString(kHostile);
    BSTR output = nullptr;
    HRESULT hr = S_OK;
    {
        // The output record takes the address of the variable, because output is still null here
        // and gets its string only after the trace has begun. The records are declared before the
        // trace and so outlive it.
        CTraceParameter records[] = {CTraceParameter("in", input), CTraceParameter("out", &output, output)};
        CMethodTrace trace(&log, "IDorvexTest", "Hostile", &hr, records);
        output = SysAllocString(kHostile);
        ICreateErrorInfo* create = nullptr;
        CreateErrorInfo(&create);
        create->SetDescription(const_cast<LPOLESTR>(kHostile));
        IErrorInfo* error = nullptr;
        create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&error));
        // The thread keeps its own reference to the error object, so the local ones are released.
        // Its description is what the Message attribute is compared with further down.
        SetErrorInfo(0, error);
        error->Release();
        create->Release();
        hr = E_FAIL;
    }
    // The file is closed before it is read, so that the checks see the complete document.
    log.Close();
    SysFreeString(input);
    SysFreeString(output);
    // Takes any error object that is still on the thread, so that none reaches a later test.
    IErrorInfo* left = nullptr;
    if (GetErrorInfo(0, &left) == S_OK)
        left->Release();

    const std::string path = Path("trace & \"odd\".xml");
    const std::string bytes = ReadFile(path);
    // Only tab, CR, LF and 0x20 to 0x7E may occur as raw bytes, so the E9 and the DEL have to be
    // written in escaped form.
    for (unsigned char c : bytes)
        ASSERT_TRUE(c == '\t' || c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F)) << "raw byte " << int(c);

    // Without a recovery option the parser returns null for a malformed file, which makes the next
    // assertion the well-formedness check.
    xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    ASSERT_NE(doc, nullptr) << bytes;
    xmlNodePtr top = xmlDocGetRootElement(doc);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(xmlStrEqual(top->name, BAD_CAST "TraceRecords"));
    ASSERT_NE(doc->children, nullptr);
    EXPECT_EQ(doc->children->type, XML_PI_NODE);

    xmlNodePtr in = FindParameter(top, "in");
    xmlNodePtr out = FindParameter(top, "out");
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Property(in, "Value"), kReadBack);
    EXPECT_EQ(Property(out, "Value"), kReadBack);
    // White space between elements can appear as text nodes, so the walk skips to the next element
    // after the output parameter.
    xmlNodePtr result = out->next;
    while (result != nullptr && result->type != XML_ELEMENT_NODE)
        result = result->next;
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Property(result, "Message"), kReadBack);
    xmlFreeDoc(doc);
}
