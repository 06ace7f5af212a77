/*
 * Turns store XML into StoreData and throws StoreFileError for input it refuses; running out of
 * memory leaves as std::bad_alloc. ReadStoreFile reads the bytes through a checked descriptor and
 * passes them to ReadStoreText, which parses them with libxml2 and gives the tree to ReadDocument.
 * From there one function per kind of element works downwards, using Element to check attributes
 * and children against the names allowed at that place. References between lists are checked only
 * after the lists are read, so their order in the file does not matter. The result holds its own
 * UTF-16 strings and no pointers into the tree, which is freed before the data reaches the caller.
 */
#include "StoreXmlReader.h"

#include "Utf8.h"

#include <iviconfig/server.h>

#include <comrt/ascii.h>
#include <comrt/trusted_file.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace iviconfig {
namespace {

// libxml2 may return null for an attribute with an empty value, and building a std::string from
// null is undefined.
std::string Text(const xmlChar* text)
{
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Text of blanks only returns early, since npos cannot be used in the arithmetic below. For "
// 12\n" the first kept position is 1 and the last is 2, so the length is 2 - 1 + 1 = 2.
std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// One element with its attributes, checked against the names the schema allows.
class Element {
public:
    // Node and file name are kept by pointer and reference, so both must outlive the Element.
    // Refusing unknown attributes means a misspelt optional one is reported instead of silently
    // leaving its default in force.
    Element(xmlNode* node, const std::string& file, std::initializer_list<const char*> allowed)
        : m_node(node), m_file(file)
    {
        for (xmlAttr* attr = node->properties; attr; attr = attr->next) {
            const std::string name = Text(attr->name);
            bool known = false;
            for (const char* candidate : allowed)
                known = known || name == candidate;
            if (!known)
                Fail("unknown attribute '" + name + "' on <" + Name() + ">");
            // xmlNodeListGetString returns an allocated copy; the unique_ptr frees it even when
            // storing the attribute throws.
            std::unique_ptr<xmlChar, decltype(&FreeXml)> value(xmlNodeListGetString(node->doc, attr->children, 1),
                                                               &FreeXml);
            m_attributes.emplace_back(name, Text(value.get()));
        }
    }

    std::string Name() const { return Text(m_node->name); }

    // Null means absent, which differs from present but empty. The pointer is into m_attributes
    // and lasts as long as the Element. XML forbids repeated attributes, so the first match is the
    // only one.
    const std::string* Find(const char* name) const
    {
        for (const auto& [key, value] : m_attributes)
            if (key == name)
                return &value;
        return nullptr;
    }

    // Only absence is refused: an attribute with an empty value passes. RequiredName adds the
    // check for empty text.
    std::string Required(const char* name) const
    {
        const std::string* value = Find(name);
        if (!value)
            Fail("<" + Name() + "> needs the attribute '" + name + "'");
        return *value;
    }

    // An empty name must not get in, because an empty reference in a driver session means that it
    // names nothing. Blanks are kept, so " A" and "A" are different names.
    std::u16string RequiredName() const
    {
        const std::string name = Required("name");
        if (name.empty())
            Fail("<" + Name() + "> has an empty name");
        return Utf16FromUtf8(name);
    }

    // Absent and empty give the same result, an empty string; use Find where the difference
    // matters.
    std::u16string Optional(const char* name) const
    {
        const std::string* value = Find(name);
        return value ? Utf16FromUtf8(*value) : std::u16string();
    }

    // The fallback applies only when the attribute is absent. An empty value is an error, and so
    // is "True", since the comparison is case-sensitive.
    bool Boolean(const char* name, bool fallback) const
    {
        const std::string* value = Find(name);
        if (!value)
            return fallback;
        const std::string text = Trim(*value);
        if (text == "true" || text == "1")
            return true;
        if (text == "false" || text == "0")
            return false;
        Fail("attribute '" + std::string(name) + "' of <" + Name() + "> must be true or false, not '" + *value + "'");
    }

    int32_t Integer(const char* name) const
    {
        const std::string text = Trim(Required(name));
        int32_t value = 0;
        // std::from_chars does not take a leading plus sign, so it is stepped over: "+5" is read
        // from the 5. A lone "+" is left in place and fails to parse.
        const char* begin = text.data() + (text.size() > 1 && text[0] == '+' ? 1 : 0);
        const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
        // Parsing must reach the end of the text: "12x" stops at the x and is refused, and
        // 2147483648 is refused as out of range.
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            Fail("attribute '" + std::string(name) + "' of <" + Name() + "> must be a 32-bit integer, not '" + text +
                 "'");
        return value;
    }

    // std::from_chars ignores the locale, so the decimal separator is a point on any system:
    // "1.5e3" gives 1500.
    double Real(const char* name) const
    {
        const std::string text = Trim(Required(name));
        double value = 0;
        const char* begin = text.data() + (text.size() > 1 && text[0] == '+' ? 1 : 0);
        const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
        // The parser also accepts "inf" and "nan" as valid doubles, hence the extra isfinite
        // check.
        if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
            Fail("attribute '" + std::string(name) + "' of <" + Name() + "> must be a finite number, not '" + text +
                 "'");
        return value;
    }

    // The child elements; blank text, comments and processing instructions are skipped, anything else refused.
    std::vector<xmlNode*> Children(std::initializer_list<const char*> allowed) const
    {
        // Pointers into the document, in file order; they stay valid only while the xmlDoc lives.
        // Called with an empty list, this function serves as a check that an element has no child
        // elements.
        std::vector<xmlNode*> children;
        for (xmlNode* child = m_node->children; child; child = child->next) {
            switch (child->type) {
            case XML_ELEMENT_NODE: {
                const std::string name = Text(child->name);
                bool known = false;
                for (const char* candidate : allowed)
                    known = known || name == candidate;
                if (!known)
                    FailAt(child, "unexpected element <" + name + "> in <" + Name() + ">");
                children.push_back(child);
                break;
            }
            // The line breaks and indentation between elements arrive as text nodes, so blank ones
            // have to pass.
            case XML_TEXT_NODE:
                if (!xmlIsBlankNode(child))
                    FailAt(child, "unexpected text in <" + Name() + ">");
                break;
            case XML_COMMENT_NODE:
            case XML_PI_NODE:
                break;
            // A CDATA section ends up here even if it holds only blanks, because it has a node
            // type of its own.
            default:
                FailAt(child, "unexpected content in <" + Name() + ">");
            }
        }
        return children;
    }

    [[noreturn]] void Fail(const std::string& what) const { FailAt(m_node, what); }
    // Takes the node separately so that the message gives the line of the offending child, not
    // that of its parent.
    [[noreturn]] void FailAt(xmlNode* node, const std::string& what) const
    {
        throw StoreFileError(m_file + ":" + std::to_string(xmlGetLineNo(node)) + ": " + what);
    }

    const std::string& File() const { return m_file; }

private:
    // xmlFree is a function pointer variable that takes void*; this wrapper gives unique_ptr an
    // ordinary function as its deleter.
    static void FreeXml(xmlChar* p) { xmlFree(p); }

    xmlNode* m_node;
    const std::string& m_file;
    std::vector<std::pair<std::string, std::string>> m_attributes;
};

// Refuses a second item of the same name in one list.
class UniqueNames {
public:
    // Names are compared exactly, so "Dmm" and "dmm" may stand in the same list.
    void Add(xmlNode* node, const std::string& file, const std::u16string& name)
    {
        if (!m_names.insert(name).second)
            throw StoreFileError(file + ":" + std::to_string(xmlGetLineNo(node)) + ": <" + Text(node->name) +
                                 "> repeats a name used before in the same list");
    }

private:
    std::set<std::u16string> m_names;
};

// Declared ahead because a Structure's components are read by the function that calls
// ReadDataComponent for each of them.
std::vector<DataComponentData> ReadDataComponents(const std::vector<xmlNode*>& nodes, const std::string& file);

DataComponentData ReadDataComponent(xmlNode* node, const std::string& file)
{
    const Element element(node, file, {"name", "type", "value"});
    DataComponentData data;
    data.name = element.RequiredName();
    const std::string type = element.Required("type");
    // The type text keeps the file's spelling, while the comparisons below ignore case: "integer"
    // selects DataKind::Integer and is still reported as "integer".
    data.type = Utf16FromUtf8(type);
    if (EqualsIgnoringAsciiCase(type, "String")) {
        data.kind = DataKind::String;
        // Only a String may leave out its value, which then reads as empty; the number and Boolean
        // types below insist on it.
        data.stringValue = element.Optional("value");
    } else if (EqualsIgnoringAsciiCase(type, "Integer")) {
        data.kind = DataKind::Integer;
        data.integerValue = element.Integer("value");
    } else if (EqualsIgnoringAsciiCase(type, "Real")) {
        data.kind = DataKind::Real;
        data.realValue = element.Real("value");
    } else if (EqualsIgnoringAsciiCase(type, "Boolean")) {
        data.kind = DataKind::Boolean;
        // Boolean() would quietly return its fallback for a missing value. Required is called here
        // just to throw the usual message.
        if (!element.Find("value"))
            element.Required("value");
        data.booleanValue = element.Boolean("value", false);
    } else if (EqualsIgnoringAsciiCase(type, "Structure")) {
        data.kind = DataKind::Structure;
        if (element.Find("value"))
            element.Fail("a Structure has data components, not a value");
        data.children = ReadDataComponents(element.Children({"DataComponent"}), file);
        // Returns before the check below, which refuses child elements and would reject the
        // components just read.
        return data;
    }
    // An unknown type also gets here without an error: its kind keeps the initial value and its
    // value attribute is not read.
    element.Children({});
    return data;
}

// The components of a <DataComponents> list or of a Structure.
std::vector<DataComponentData> ReadDataComponents(const std::vector<xmlNode*>& nodes, const std::string& file)
{
    std::vector<DataComponentData> components;
    UniqueNames names;
    for (xmlNode* node : nodes) {
        components.push_back(ReadDataComponent(node, file));
        // The name is checked after the item has been read, so an error inside a repeated item is
        // reported before the repetition.
        names.Add(node, file, components.back().name);
    }
    return components;
}

std::vector<DataComponentData> ReadDataComponentList(xmlNode* list, const std::string& file)
{
    // The empty list means the element takes no attributes. The temporary Element may go
    // afterwards, since the node pointers belong to the document.
    return ReadDataComponents(Element(list, file, {}).Children({"DataComponent"}), file);
}

HardwareAssetData ReadHardwareAsset(xmlNode* node, const std::string& file)
{
    const Element element(node, file, {"name", "ioResourceDescriptor"});
    // Refuses nested elements; a missing ioResourceDescriptor is allowed and becomes an empty
    // string.
    element.Children({});
    return {element.RequiredName(), element.Optional("ioResourceDescriptor")};
}

SoftwareModuleData ReadSoftwareModule(xmlNode* node, const std::string& file)
{
    const Element element(node, file, {"name"});
    SoftwareModuleData module;
    module.name = element.RequiredName();
    for (xmlNode* child : element.Children({"DataComponents", "QualifiedNames"})) {
        if (Text(child->name) == "DataComponents") {
            module.dataComponents = ReadDataComponentList(child, file);
            continue;
        }
        // Children has let through only two names, so what is left here is a QualifiedNames
        // element.
        for (xmlNode* item : Element(child, file, {}).Children({"QualifiedName"})) {
            const Element qualified(item, file, {"name", "mapTo"});
            qualified.Children({});
            module.qualifiedNames.push_back({qualified.RequiredName(), Utf16FromUtf8(qualified.Required("mapTo"))});
        }
    }
    return module;
}

VirtualNameData ReadVirtualName(xmlNode* node, const std::string& file)
{
    const Element element(node, file, {"name", "mapTo"});
    VirtualNameData name{element.RequiredName(), Utf16FromUtf8(element.Required("mapTo")), {}};
    for (xmlNode* child : element.Children({"VirtualRange"})) {
        const Element range(child, file, {"min", "max", "startingPhysicalIndex"});
        range.Children({});
        const VirtualRangeData data{range.Integer("min"), range.Integer("max"), range.Integer("startingPhysicalIndex")};
        // Both ends may be equal: min 3 and max 3 is accepted, while min 3 and max 2 is refused at
        // the range's own line.
        if (data.max < data.min)
            range.Fail("a virtual range needs min <= max");
        name.ranges.push_back(data);
    }
    return name;
}

DriverSessionData ReadDriverSession(xmlNode* node, const std::string& file)
{
    const Element element(node, file,
                          {"name", "hardwareAsset", "softwareModule", "cache", "interchangeCheck", "queryInstrStatus",
                           "rangeCheck", "recordCoercions", "simulate", "driverSetup"});
    DriverSessionData session;
    session.name = element.RequiredName();
    session.hardwareAsset = element.Optional("hardwareAsset");
    session.softwareModule = element.Optional("softwareModule");
    // With these attributes left out, cache and rangeCheck are on and the other flags are off.
    // Changing a fallback changes the behaviour of existing files that do not state the value.
    session.cache = element.Boolean("cache", true);
    session.interchangeCheck = element.Boolean("interchangeCheck", false);
    session.queryInstrStatus = element.Boolean("queryInstrStatus", false);
    session.rangeCheck = element.Boolean("rangeCheck", true);
    session.recordCoercions = element.Boolean("recordCoercions", false);
    session.simulate = element.Boolean("simulate", false);
    session.driverSetup = element.Optional("driverSetup");
    for (xmlNode* child : element.Children({"DataComponents", "VirtualNames"})) {
        if (Text(child->name) == "DataComponents") {
            session.dataComponents = ReadDataComponentList(child, file);
            continue;
        }
        UniqueNames names;
        for (xmlNode* item : Element(child, file, {}).Children({"VirtualName"})) {
            session.virtualNames.push_back(ReadVirtualName(item, file));
            names.Add(item, file, session.virtualNames.back().name);
        }
    }
    return session;
}

// Shared by the three top-level lists. Data is deduced from both the vector and the reader
// function, so a reader paired with the wrong list does not compile.
template <class Data>
void ReadList(xmlNode* list, const std::string& file, const char* itemName, std::vector<Data>& items,
              Data (*read)(xmlNode*, const std::string&))
{
    UniqueNames names;
    for (xmlNode* item : Element(list, file, {}).Children({itemName})) {
        items.push_back(read(item, file));
        names.Add(item, file, items.back().name);
    }
}

StoreData ReadDocument(xmlDoc* doc, const std::string& file)
{
    // RefuseEntity stops the parser only at an entity declaration; a DTD without one parses
    // normally and is caught here.
    if (doc->intSubset || doc->extSubset)
        throw StoreFileError(file + ": a document type declaration (DTD) is not allowed in a store file");
    xmlNode* root = xmlDocGetRootElement(doc);
    if (!root || Text(root->name) != "IviConfigurationStore")
        throw StoreFileError(file + ": the root element must be <IviConfigurationStore>");
    const Element element(root, file, {"version"});
    StoreData data;
    for (xmlNode* child : element.Children({"HardwareAssets", "SoftwareModules", "DriverSessions"})) {
        const std::string name = Text(child->name);
        if (name == "HardwareAssets")
            ReadList(child, file, "HardwareAsset", data.hardwareAssets, &ReadHardwareAsset);
        else if (name == "SoftwareModules")
            ReadList(child, file, "SoftwareModule", data.softwareModules, &ReadSoftwareModule);
        else
            ReadList(child, file, "DriverSession", data.driverSessions, &ReadDriverSession);
    }
    // Runs after the loop so that DriverSessions may come before the lists it refers to. An empty
    // reference means none and is not looked up. The nodes are no longer at hand, so these
    // messages carry no line.
    for (const DriverSessionData& session : data.driverSessions) {
        if (!session.hardwareAsset.empty() && !data.FindHardwareAsset(session.hardwareAsset))
            throw StoreFileError(file + ": a driver session names a hardware asset that the store does not hold");
        if (!session.softwareModule.empty() && !data.FindSoftwareModule(session.softwareModule))
            throw StoreFileError(file + ": a driver session names a software module that the store does not hold");
    }
    return data;
}

// Takes libxml2's messages while one document is parsed, so nothing reaches the program's stderr. The first error is
// kept: later ones mostly follow from it.
class ParserErrors {
public:
    // The handler is a libxml2 setting outside the context, so the previous one is remembered and
    // put back by the destructor. Instances must therefore end in the reverse order of their
    // creation.
    explicit ParserErrors(xmlParserCtxt* context)
        : m_context(context), m_oldHandler(xmlStructuredError), m_oldData(xmlStructuredErrorContext)
    {
        xmlSetStructuredErrorFunc(this, &ParserErrors::Collect);
    }
    ~ParserErrors() { xmlSetStructuredErrorFunc(m_oldData, m_oldHandler); }
    // libxml2 holds the address of this object while it is registered, so a copy would not receive
    // the messages and would restore the handler a second time.
    ParserErrors(const ParserErrors&) = delete;
    ParserErrors& operator=(const ParserErrors&) = delete;

    bool Any() const { return m_any; }
    const std::string& Reason() const { return m_reason; }
    int Line() const { return m_line; }

private:
    static void Collect(void* data, xmlErrorPtr error)
    {
        auto* self = static_cast<ParserErrors*>(data);
        // Warnings are skipped: they do not make a document malformed and must not take the place
        // of the first real error.
        if (self->m_any || !error || error->level < XML_ERR_ERROR)
            return;
        // Set before the text is copied: if the copy runs out of memory, Any() is still true with
        // an empty reason, and ReadStoreText falls back to its general message.
        self->m_any = true;
        try {
            self->m_reason = error->message ? Trim(error->message) : std::string();
        } catch (const std::bad_alloc&) { // no exception may cross libxml2
        }
        // Encoding errors carry no line: the parser's position stands in.
        self->m_line = error->line;
        if (self->m_line <= 0 && self->m_context && self->m_context->input)
            self->m_line = self->m_context->input->line;
    }

    xmlParserCtxt* m_context;
    xmlStructuredErrorFunc m_oldHandler;
    void* m_oldData;
    bool m_any = false;
    std::string m_reason;
    int m_line = 0;
};

// With libxml2's size limits lifted, its checks on entity expansion are too: the first entity declaration stops the
// parser, so no entity is ever expanded. The line where it stood is kept (0: none seen).
void RefuseEntity(void* data, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*)
{
    // The data pointer is the parser context, and its _private slot holds the address of
    // ReadStoreText's entityLine. The line is raised to at least 1 because 0 stands for no entity
    // seen.
    auto* context = static_cast<xmlParserCtxt*>(data);
    *static_cast<int*>(context->_private) = context->input ? std::max(context->input->line, 1) : 1;
    xmlStopParser(context);
}

// libxml2 should be initialized once before threads use it at the same time; call_once makes
// concurrent first readers wait until that is done.
void InitializeLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

} // namespace

// Returns the first exact match, or null. The pointer is into the vector, so it ends with the
// StoreData and must not be kept across a change to the list.
const HardwareAssetData* StoreData::FindHardwareAsset(const std::u16string& name) const
{
    for (const auto& asset : hardwareAssets)
        if (asset.name == name)
            return &asset;
    return nullptr;
}

// Works like FindHardwareAsset; an empty name finds nothing in a store that was read from XML,
// since the reader refuses empty names.
const SoftwareModuleData* StoreData::FindSoftwareModule(const std::u16string& name) const
{
    for (const auto& module : softwareModules)
        if (module.name == name)
            return &module;
    return nullptr;
}

// The same lookup for sessions, with the same limit on how long the pointer is valid.
const DriverSessionData* StoreData::FindDriverSession(const std::u16string& name) const
{
    for (const auto& session : driverSessions)
        if (session.name == name)
            return &session;
    return nullptr;
}

// The name appears only in messages and is not opened. Text handed in directly meets the same size
// limit as a file.
StoreData ReadStoreText(const std::string& text, const std::string& name)
{
    InitializeLibrary();
    // The second comparison protects the cast to int below, since xmlCtxtReadMemory takes the
    // length as an int.
    if (text.size() > kIviConfigStoreMaxFileBytes || text.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        throw StoreFileError(name + ": the file is larger than " + std::to_string(kIviConfigStoreMaxFileBytes) +
                             " bytes");
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(xmlNewParserCtxt(), &xmlFreeParserCtxt);
    if (!context)
        throw std::bad_alloc();
    // No network, no entity substitution, no DTD loading; errors are collected, not printed. Our own size limit
    // has been checked above, so libxml2's smaller ones for one text or attribute (10 MB) are lifted.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE;
    int entityLine = 0;
    // _private is the slot libxml2 leaves to the application. It and the callback must be set
    // before parsing starts; both belong to this context, so other parses are unaffected.
    context->_private = &entityLine;
    context->sax->entityDecl = &RefuseEntity;
    // Declared after the context so that it is destroyed first, while the context it points to
    // still exists.
    ParserErrors errors(context.get());
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlCtxtReadMemory(context.get(), text.data(), static_cast<int>(text.size()), nullptr, nullptr, options),
        &xmlFreeDoc);
    // Tested before the general error: stopping the parser also leaves the document not
    // well-formed, and that message would hide the real cause.
    if (entityLine > 0)
        throw StoreFileError(name + ":" + std::to_string(entityLine) +
                             ": malformed XML: an entity declaration is not allowed in a store file");
    if (!doc || !context->wellFormed) {
        // A parse can fail with no usable message collected, so there is a general text to fall
        // back on.
        const std::string reason =
            errors.Any() && !errors.Reason().empty() ? errors.Reason() : "the file is not well-formed XML";
        throw StoreFileError(name + ":" + std::to_string(errors.Line()) + ": malformed XML: " + reason);
    }
    return ReadDocument(doc.get(), name);
}

StoreData ReadStoreFile(const std::string& path)
{
    std::string absolute = path;
    // A relative path is joined to the current folder before opening: "store.xml" in /data becomes
    // "/data/store.xml". Messages keep the path as the caller wrote it.
    if (path.empty() || path.front() != '/') {
        char folder[PATH_MAX];
        if (::getcwd(folder, sizeof folder) == nullptr)
            throw StoreFileError(path + ": cannot open the file: " + std::strerror(errno));
        absolute = std::string(folder) + "/" + path;
    }
    // Only a regular file is opened (a FIFO cannot hang us), and it is read through the descriptor that was checked.
    const ComRtTrustedFile file = ComRtOpenTrustedFile(absolute);
    switch (file.outcome) {
    case ComRtTrustedFile::Opened:
        break;
    case ComRtTrustedFile::NotRegular:
        throw StoreFileError(path + ": not a regular file");
    case ComRtTrustedFile::Refused:
        throw StoreFileError(path + ": not read, since " + file.refusal, StoreFileError::Untrusted);
    case ComRtTrustedFile::Failed:
        // Only ENOENT counts as NotFound, so a caller can tell a store that does not exist from
        // one that exists but cannot be opened.
        throw StoreFileError(path + ": cannot open the file: " + std::strerror(file.error),
                             file.error == ENOENT ? StoreFileError::NotFound : StoreFileError::Unreadable);
    }
    const int fd = file.fd;
    // Closes the descriptor on each way out from here on, including the throws below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw StoreFileError(path + ": cannot read the file: " + std::strerror(errno));
    // Refuses an oversized file before reading any of it. The size can still change afterwards, so
    // the loop counts the bytes again.
    if (static_cast<unsigned long long>(info.st_size) > kIviConfigStoreMaxFileBytes)
        throw StoreFileError(path + ": the file is larger than " + std::to_string(kIviConfigStoreMaxFileBytes) +
                             " bytes");
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            // A signal can interrupt a read before any data arrives; that is no error, and the
            // read is repeated.
            if (errno == EINTR)
                continue;
            throw StoreFileError(path + ": cannot read the file: " + std::strerror(errno));
        }
        if (got == 0)
            break;
        // A read may return less than the buffer holds, so only the bytes received are appended;
        // zero bytes mark the end of the file.
        text.append(buffer, static_cast<size_t>(got));
        // Checked after each block, so the text exceeds the limit by at most one buffer (65536
        // bytes) before the file is refused. A file of exactly the limit passes.
        if (text.size() > kIviConfigStoreMaxFileBytes)
            throw StoreFileError(path + ": the file is larger than " + std::to_string(kIviConfigStoreMaxFileBytes) +
                                 " bytes");
    }
    return ReadStoreText(text, path);
}

} // namespace iviconfig
