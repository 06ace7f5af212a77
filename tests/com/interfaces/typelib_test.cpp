/*
 * Builds the type library described by kDorvexTypeLib with ComRtCreateTypeLib and reads it back
 * through ITypeLib and ITypeInfo, the way a COM client or a type browser does. What comes back is
 * compared with literal expectations, with the member tables the wrappers are made from, and with
 * the vtable slots of the C++ declarations. The fixture owns the library and the type infos its
 * helpers return and releases them after the test. Attribute, function and constant descriptors
 * are different: the code that gets one hands it back to the same object once its fields have been
 * read.
 */
#include "com/interfaces/DorvexTypeLib.h"

#include <gtest/gtest.h>

#include "fakes/vtable/MemberSlot.h"

#include <comrt/stdole.h>
#include <ivi/dmm_typelib.h>
#include <ivi/driver_typelib.h>
#include <visacom/GlobMgrTypeLib.h>
#include <visacom/VisaCom.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes ownership of `text`: the BSTR is freed here, so a caller must not use it again. A null
// BSTR gives an empty string, and SysFreeString accepts null as well. Each UTF-16 unit is cut to
// one char, so the result is right only for plain ASCII text, which is what the expectations in
// these tests contain.
std::string Take(BSTR text)
{
    std::string narrow;
    if (text != nullptr)
        for (UINT i = 0; i < SysStringLen(text); ++i)
            narrow.push_back(static_cast<char>(text[i]));
    SysFreeString(text);
    return narrow;
}

struct Documentation {
    std::string name;
    std::string doc;
    // Take turns a null BSTR into an empty string, so `doc` alone cannot tell a missing help
    // string from an empty one. This flag keeps the difference.
    bool hasDoc = false;
    DWORD helpContext = 0;
    std::string helpFile;
};

// Gives each test a newly created library and helpers to walk it. The pointers returned by Info,
// Follow and ImplType are borrowed: the fixture holds the reference, so a test must not release
// them itself. They stay usable until TearDown, also across further helper calls.
class DorvexTypeLibrary : public ::testing::Test {
protected:
    // The fatal assertion keeps the test body from running when the library cannot be created.
    // TearDown still runs in that case, which is why it checks lib_ for null.
    void SetUp() override { ASSERT_EQ(ComRtCreateTypeLib(kDorvexTypeLib, &lib_), S_OK); }
    void TearDown() override
    {
        // The type infos go first, while the library they came from is still held by lib_. A type
        // fetched twice stands twice in infos_, once for each reference that was handed out, so
        // the counts balance.
        for (ITypeInfo* info : infos_)
            info->Release();
        if (lib_ != nullptr)
            lib_->Release();
    }

    // Looks a type up by its position in the library, which is its position in the table of
    // TypesStandInTheLibrarysIndexOrder: 8 is IDorvex, 18 the coclass.
    ITypeInfo* Info(UINT index)
    {
        ITypeInfo* info = nullptr;
        EXPECT_EQ(lib_->GetTypeInfo(index, &info), S_OK);
        infos_.push_back(info);
        return info;
    }
    // Serves interfaces by IID and the coclass by CLSID, since both are found by the GUID in their
    // type attributes. The GUID is printed on failure because there is no name to show yet.
    ITypeInfo* Info(const GUID& guid)
    {
        ITypeInfo* info = nullptr;
        EXPECT_EQ(lib_->GetTypeInfoOfGuid(guid, &info), S_OK) << GuidToString(guid);
        infos_.push_back(info);
        return info;
    }
    // With MEMBERID_NIL this reads the documentation of the type itself, with any other identifier
    // that of one member. The three strings come back as BSTRs owned by the caller, and Take frees
    // them.
    static Documentation Document(ITypeInfo* info, MEMBERID memid)
    {
        BSTR name = nullptr, doc = nullptr, file = nullptr;
        Documentation d;
        EXPECT_EQ(info->GetDocumentation(memid, &name, &doc, &d.helpContext, &file), S_OK);
        // Must come before Take(doc), which frees the string and leaves only its converted text.
        d.hasDoc = doc != nullptr;
        d.name = Take(name);
        d.doc = Take(doc);
        d.helpFile = Take(file);
        return d;
    }
    // Resolves one member name to its identifier. GetIDsOfNames is declared with non-const
    // strings, hence the cast. For a property the name is the bare one, without get_ or put_, so
    // both accessors lead to the same identifier.
    static MEMBERID IdOf(ITypeInfo* info, const char16_t* name)
    {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        MEMBERID id = MEMBERID_NIL;
        EXPECT_EQ(info->GetIDsOfNames(names, 1, &id), S_OK);
        return id;
    }

    // The type a reference of `info` leads to, held until the test ends.
    ITypeInfo* Follow(ITypeInfo* info, HREFTYPE ref)
    {
        ITypeInfo* target = nullptr;
        EXPECT_EQ(info->GetRefTypeInfo(ref, &target), S_OK);
        // A failed lookup is not stored, so TearDown meets no null from here. The null still goes
        // back to the caller, and callers assert on the result before they use it.
        if (target != nullptr)
            infos_.push_back(target);
        return target;
    }
    // On the coclass, `index` picks one of the listed interfaces. On an interface, index 0 is its
    // base. The reference number obtained here has a meaning only within `info`, so it is resolved
    // through the same object.
    ITypeInfo* ImplType(ITypeInfo* info, UINT index)
    {
        HREFTYPE ref = 0;
        EXPECT_EQ(info->GetRefTypeOfImplType(index, &ref), S_OK);
        return Follow(info, ref);
    }
    static GUID GuidOf(ITypeInfo* info)
    {
        TYPEATTR* attr = nullptr;
        EXPECT_EQ(info->GetTypeAttr(&attr), S_OK);
        // Copied out before ReleaseTypeAttr, because the attribute block belongs to the type info
        // and may not be read after it is handed back.
        const GUID guid = attr ? attr->guid : GUID{};
        info->ReleaseTypeAttr(attr);
        return guid;
    }
    // The LIBID and version of the library that holds `info`.
    static TLIBATTR LibraryOf(ITypeInfo* info)
    {
        ITypeLib* lib = nullptr;
        EXPECT_EQ(info->GetContainingTypeLib(&lib, nullptr), S_OK);
        TLIBATTR* attr = nullptr;
        EXPECT_EQ(lib->GetLibAttr(&attr), S_OK);
        // A copy by value, since the block goes back to the library on the next line and the
        // library reference obtained here is dropped after that. The order matters: the block has
        // to be returned while the library is still held.
        const TLIBATTR copy = *attr;
        lib->ReleaseTLibAttr(attr);
        lib->Release();
        return copy;
    }

    // Null until SetUp succeeds.
    ITypeLib* lib_ = nullptr;
    // One entry for each reference to be released in TearDown.
    std::vector<ITypeInfo*> infos_;
};

// The version is checked as two separate numbers, 1 and 1, and once more as the "1.1" inside the
// help string. A new version has to change both places.
TEST_F(DorvexTypeLibrary, LibraryIdentityAndDocumentation)
{
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(lib_->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, LIBID_DorvexLib);
    EXPECT_EQ(attr->wMajorVerNum, 1);
    EXPECT_EQ(attr->wMinorVerNum, 1);
    EXPECT_EQ(attr->lcid, 0u);
    EXPECT_EQ(attr->syskind, SYS_WIN64);
    EXPECT_EQ(attr->wLibFlags, 0);
    lib_->ReleaseTLibAttr(attr);

    BSTR name = nullptr, doc = nullptr, file = nullptr;
    DWORD context = 0;
    // Index -1 asks for the documentation of the library itself rather than of one of its types.
    ASSERT_EQ(lib_->GetDocumentation(-1, &name, &doc, &context, &file), S_OK);
    EXPECT_EQ(Take(name), "DorvexLib");
    EXPECT_EQ(Take(doc), "IVI Dorvex 1.1 Type Library");
    EXPECT_EQ(Take(file), "Dorvex.chm");
    EXPECT_EQ(context, 1u);
}

// Index order, kinds, help data, flags and member counts of every type.
TEST_F(DorvexTypeLibrary, TypesStandInTheLibrarysIndexOrder)
{
    // The row number is the type's index in the library, so the order of the rows is part of what
    // is tested. Other tests use these numbers directly (Info(c.type), kTypes[8]), so moving a
    // type means changing them too. `members` counts what the type itself declares: the 34 of
    // IDorvex leave out the six it inherits from IIviDriver.
    const struct {
        const char* name;
        TYPEKIND kind;
        const char* doc;
        DWORD helpContext;
        WORD members;
        WORD flags;
    } cases[] = {
        {"DorvexIviDmmFunctionEnum", TKIND_ENUM, nullptr, 14, 13, 0},
        {"DorvexRangeEnum", TKIND_ENUM, nullptr, 15, 42, 0},
        {"DorvexReadingRateEnum", TKIND_ENUM, nullptr, 26, 2, 0},
        {"DorvexSecondaryFunctionEnum", TKIND_ENUM, nullptr, 28, 6, 0},
        {"DorvexSecondaryRangeEnum", TKIND_ENUM, nullptr, 31, 5, 0},
        {"DorvexRTDSensorTypeEnum", TKIND_ENUM, "Selects the RTD sensor type for temperature measurements.", 61, 5, 0},
        {"DorvexTemperatureUnitsEnum", TKIND_ENUM, "Selects the units (C or F) for temperature measurements.", 62, 2,
         0},
        {"DorvexErrorCodesEnum", TKIND_ENUM, nullptr, 3, 6, 0},
        {"IDorvex", TKIND_INTERFACE, "IDorvex interface.", 2, 34, TYPEFLAG_FOLEAUTOMATION},
        {"IDorvexSystem", TKIND_INTERFACE, "IDorvexSystem interface.", 5, 7, TYPEFLAG_FOLEAUTOMATION},
        {"IDorvexMeasurement", TKIND_INTERFACE, "IDorvexMeasurement interface.", 19, 3, TYPEFLAG_FOLEAUTOMATION},
        {"IDorvexProcessedMeasurement", TKIND_INTERFACE, "IDorvexProcessedMeasurement interface.", 22, 4,
         TYPEFLAG_FOLEAUTOMATION},
        {"IDorvexProcessedMeasurementWatts", TKIND_INTERFACE, "IDorvexProcessedMeasurementWatts interface.", 35, 3,
         TYPEFLAG_FOLEAUTOMATION},
        {"IDorvexProcessedMeasurementVA", TKIND_INTERFACE, "IDorvexProcessedMeasurementVA interface.", 36, 3,
         TYPEFLAG_FOLEAUTOMATION},
        {"IDorvexProcessedMeasurementDB", TKIND_INTERFACE, "IDorvexProcessedMeasurementDB interface.", 51, 2,
         TYPEFLAG_FOLEAUTOMATION},
        {"IDorvexProcessedMeasurementAXplusB", TKIND_INTERFACE, "IDorvexProcessedMeasurementAXplusB interface.", 54, 2,
         TYPEFLAG_FOLEAUTOMATION},
        {"IDorvexTemperature", TKIND_INTERFACE, "IDorvexTemperature interface.", 57, 1, TYPEFLAG_FOLEAUTOMATION},
        {"IDorvexTemperatureRTD", TKIND_INTERFACE, "IDorvexTemperatureRTD interface.", 58, 2, TYPEFLAG_FOLEAUTOMATION},
        {"Dorvex", TKIND_COCLASS, nullptr, 4, 26, TYPEFLAG_FCANCREATE},
    };
    ASSERT_EQ(lib_->GetTypeInfoCount(), std::size(cases));
    for (UINT i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        ITypeInfo* info = Info(i);
        ASSERT_NE(info, nullptr);
        const Documentation d = Document(info, MEMBERID_NIL);
        EXPECT_EQ(d.name, c.name) << i;
        EXPECT_EQ(d.hasDoc, c.doc != nullptr) << c.name;
        EXPECT_EQ(d.doc, c.doc ? c.doc : "") << c.name;
        EXPECT_EQ(d.helpContext, c.helpContext) << c.name;
        TYPEATTR* attr = nullptr;
        ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
        EXPECT_EQ(attr->typekind, c.kind) << c.name;
        EXPECT_EQ(attr->wTypeFlags, c.flags) << c.name;
        // The count sits in a different field for each kind: constants for an enumeration, listed
        // interfaces for the coclass, functions for an interface. For IDorvex this reads cFuncs
        // and gives 34.
        const WORD members = c.kind == TKIND_ENUM      ? attr->cVars
                             : c.kind == TKIND_COCLASS ? attr->cImplTypes
                                                       : attr->cFuncs;
        EXPECT_EQ(members, c.members) << c.name;
        info->ReleaseTypeAttr(attr);
    }
}

// One rule numbers every member; a put shares its get's identifier, help string and help context.
TEST_F(DorvexTypeLibrary, DispatchIdentifiersFollowTheRule)
{
    // An identifier is 0x60000000, plus 0x10000 for each level of inheritance below IUnknown, plus
    // the function's index. IDorvex is two levels down, so PrimaryFunction at index 9 gets
    // 0x60020009. Its put takes index 10 but no new identifier, so Measurement at index 11 gets
    // 0x6002000B and 0x6002000A stays unused. IDorvexSystem derives straight from IUnknown and
    // starts at 0x60010000.
    const struct {
        const GUID& iid;
        const char16_t* member;
        MEMBERID id;
        DWORD helpContext;
    } cases[] = {
        {IID_IDorvex, u"Configure", 0x60020000, 13},
        {IID_IDorvex, u"PrimaryFunction", 0x60020009, 16},
        {IID_IDorvex, u"Measurement", 0x6002000B, 19},
        {IID_IDorvex, u"Temperature", 0x60020021, 57},
        {IID_IDorvexSystem, u"ReadBytes", 0x60010000, 9},
        {IID_IDorvexSystem, u"IOTimeout", 0x60010004, 7},
        {IID_IDorvexSystem, u"SerialNumber", 0x60010006, 34},
        {IID_IDorvexTemperatureRTD, u"ConfigureRTD_4W", 0x60010001, 60},
    };
    for (const auto& c : cases) {
        ITypeInfo* info = Info(c.iid);
        EXPECT_EQ(IdOf(info, c.member), c.id);
        EXPECT_EQ(Document(info, c.id).helpContext, c.helpContext) << c.id;
    }

    ITypeInfo* main = Info(IID_IDorvex);
    FUNCDESC* put = nullptr;
    // Function 10 is the put right after the get at index 9. It is fetched by index because a
    // lookup by name yields only the identifier the two share. Its slot is 9 + 10 = 19, a byte
    // offset of 152 with 8-byte pointers.
    ASSERT_EQ(main->GetFuncDesc(10, &put), S_OK);
    EXPECT_EQ(put->invkind, INVOKE_PROPERTYPUT);
    EXPECT_EQ(put->memid, 0x60020009);
    // IDorvex's own members follow IUnknown's three slots and IIviDriver's six.
    EXPECT_EQ(put->oVft, static_cast<SHORT>((9 + 10) * sizeof(void*)));
    main->ReleaseFuncDesc(put);

    // IOTimeout is read-only.
    ITypeInfo* system = Info(IID_IDorvexSystem);
    // Seven is the number of functions the index order test expects for IDorvexSystem, so the loop
    // covers the whole interface.
    for (UINT i = 0; i < 7; ++i) {
        FUNCDESC* f = nullptr;
        ASSERT_EQ(system->GetFuncDesc(i, &f), S_OK);
        EXPECT_NE(f->invkind, INVOKE_PROPERTYPUT) << i;
        system->ReleaseFuncDesc(f);
    }
}

// Tools show a member's help string from the type library: every member's is the library's own text, word for word
// (empty where it has none). A property's put shares its get's.
TEST_F(DorvexTypeLibrary, EveryMemberCarriesTheLibrarysHelpString)
{
    // A property needs one row only, as the name leads to the identifier shared by get and put. An
    // empty expectation also matches a member with no help string at all, because Document reports
    // both as empty text.
    const struct {
        const GUID& iid;
        const char16_t* member;
        const char* help;
    } cases[] = {
        {IID_IDorvex, u"Configure", "Configure the Primary measurement function and range."},
        {IID_IDorvex, u"Continuity", "Enables the Continuity measurement function"},
        {IID_IDorvex, u"Diode", "Enables the Diode measurement function"},
        {IID_IDorvex, u"Null", ""},
        {IID_IDorvex, u"ReadingRate", "Configure the reading rate for meter measurements (FAST or SLOW)."},
        {IID_IDorvex, u"ConfigureSecondary", ""},
        {IID_IDorvex, u"ConfigurePrimary", ""},
        {IID_IDorvex, u"Configure2", "Configure the Secondary measurement function and range."},
        {IID_IDorvex, u"System", "Pointer to the IDorvexSystem interface."},
        {IID_IDorvex, u"PrimaryFunction", "Specifies the primary measurement function."},
        {IID_IDorvex, u"Measurement", "Pointer to the IDorvexMeasurement interface."},
        {IID_IDorvex, u"PrimaryRange", ""},
        {IID_IDorvex, u"SecondaryFunction", "Specifies the secondary measurement function."},
        {IID_IDorvex, u"RangeDCVolts", ""},
        {IID_IDorvex, u"RangeACVolts", ""},
        {IID_IDorvex, u"RangeDCCurrent", ""},
        {IID_IDorvex, u"RangeACCurrent", ""},
        {IID_IDorvex, u"Range2WResistance", ""},
        {IID_IDorvex, u"Range4WResistance", ""},
        {IID_IDorvex, u"RangeFrequency", ""},
        {IID_IDorvex, u"RangeCapacitance", ""},
        {IID_IDorvex, u"ProcessedMeasurement", "Pointer to the IDorvexProcessedMeasurement interface."},
        {IID_IDorvex, u"Temperature", "Pointer to the IDorvexTemperature interface."},
        {IID_IDorvexSystem, u"ReadBytes", "Reads a complete response from the instrument."},
        {IID_IDorvexSystem, u"ReadString", "Reads a complete response from the instrument and returns it as a string."},
        {IID_IDorvexSystem, u"WriteBytes", "Write an array of bytes to the device."},
        {IID_IDorvexSystem, u"WriteString", "Write a string to the device."},
        {IID_IDorvexSystem, u"IOTimeout", "Gets or sets the I/O timeout in milliseconds."},
        {IID_IDorvexSystem, u"DirectIO", "Pointer to the IFormattedIO488 interface."},
        {IID_IDorvexSystem, u"SerialNumber", ""},
        {IID_IDorvexMeasurement, u"IsOverRange", ""},
        {IID_IDorvexMeasurement, u"Read", ""},
        {IID_IDorvexMeasurement, u"ReadSecondary", ""},
        {IID_IDorvexProcessedMeasurement, u"Watts", "Pointer to the IDorvexProcessedMeasurementWatts interface."},
        {IID_IDorvexProcessedMeasurement, u"VA", "Pointer to the IDorvexProcessedMeasurementVA interface."},
        {IID_IDorvexProcessedMeasurement, u"DB", "Pointer to the IDorvexProcessedMeasurementDB interface."},
        {IID_IDorvexProcessedMeasurement, u"AXplusB", "Pointer to the IDorvexProcessedMeasurementAXplusB interface."},
        {IID_IDorvexProcessedMeasurementWatts, u"CancelWatts", "Cancels the Watts measurement function."},
        {IID_IDorvexProcessedMeasurementWatts, u"ConfigureWatts",
         "Sets the WATTS function. AC or DC Volts must be set as the primary measurement for meaningful measurements."},
        {IID_IDorvexProcessedMeasurementWatts, u"MeasureWatts",
         "Returns the result of the WATTS calculation. If AC or DC Volts are not set as the primary measurement function "
         "then the returned value is zero."},
        {IID_IDorvexProcessedMeasurementVA, u"CancelVA", "Cancels the VA measurement function"},
        {IID_IDorvexProcessedMeasurementVA, u"ConfigureVA",
         "Sets the VA function. AC or DC Volts must be set as the primary measurement for meaningful measurements."},
        {IID_IDorvexProcessedMeasurementVA, u"MeasureVA",
         "Returns the result of the VA calculation. If AC or DC Volts are not set as the primary measurement function "
         "then the returned value is zero."},
        {IID_IDorvexProcessedMeasurementDB, u"CancelDB", "Cancels the dB measurement function."},
        {IID_IDorvexProcessedMeasurementDB, u"ConfigureDB",
         "Configures and enables the dB measurement function and sets the Reference Impedance parameter. Use the Read "
         "method to return the result of this processed measurement."},
        {IID_IDorvexProcessedMeasurementAXplusB, u"CancelAXplusB", "Cancels the Ax + B measurement function"},
        {IID_IDorvexProcessedMeasurementAXplusB, u"ConfigureAXplusB",
         "Configures and enables the Ax + B scaling function and sets the A and B parameters. Use the Read method to "
         "return the result of this processed measurement."},
        {IID_IDorvexTemperature, u"RTD", "Pointer to the IDorvexTemperatureRTD interface."},
        {IID_IDorvexTemperatureRTD, u"ConfigureRTD_2W", "Configures the meter for 2 wire RTD temperature measurements."},
        {IID_IDorvexTemperatureRTD, u"ConfigureRTD_4W", "Configures the meter for 4 wire RTD temperature measurements."},
    };
    for (const auto& c : cases) {
        ITypeInfo* info = Info(c.iid);
        const Documentation d = Document(info, IdOf(info, c.member));
        EXPECT_EQ(d.doc, c.help) << d.name;
    }
}

TEST_F(DorvexTypeLibrary, ParametersCarryTheLibrarysNamesAndFlags)
{
    // `index` is the function's position in its interface. `names` starts with the function's own
    // name, as GetNames returns it, while `flags` covers the parameters alone and is therefore one
    // entry shorter: Configure has three names and two flags.
    const struct {
        const GUID& iid;
        UINT index;
        std::vector<std::string> names;
        std::vector<USHORT> flags;
    } cases[] = {
        {IID_IDorvex, 0, {"Configure", "Function", "Range"}, {PARAMFLAG_FIN, PARAMFLAG_FIN}},
        {IID_IDorvex, 9, {"PrimaryFunction", "Val"}, {PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}},
        {IID_IDorvexSystem, 2, {"WriteBytes", "Buffer", "Val"}, {PARAMFLAG_FIN, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}},
        {IID_IDorvexProcessedMeasurementAXplusB,
         1,
         {"ConfigureAXplusB", "AXplusB_A", "AXplusB_B"},
         {PARAMFLAG_FIN, PARAMFLAG_FIN}},
    };
    for (const auto& c : cases) {
        ITypeInfo* info = Info(c.iid);
        FUNCDESC* f = nullptr;
        ASSERT_EQ(info->GetFuncDesc(c.index, &f), S_OK);
        // Fatal, because the loop below indexes the parameter array by the expected count and
        // would run past its end if the function had fewer.
        ASSERT_EQ(static_cast<std::size_t>(f->cParams), c.flags.size()) << c.names[0];
        for (std::size_t p = 0; p < c.flags.size(); ++p)
            EXPECT_EQ(f->lprgelemdescParam[p].paramdesc.wParamFlags, c.flags[p]) << c.names[0] << " " << p;
        // What the C++ method returns. The value a caller thinks of as the result is the last
        // parameter, marked PARAMFLAG_FRETVAL.
        EXPECT_EQ(f->elemdescFunc.tdesc.vt, VT_HRESULT);
        // One place more than the longest expected list of three, so an unexpected extra name is
        // returned and fails the comparison instead of being cut off unseen. The strings belong to
        // the caller and are freed by Take.
        BSTR names[4] = {};
        UINT count = 0;
        ASSERT_EQ(info->GetNames(f->memid, names, 4, &count), S_OK);
        std::vector<std::string> got;
        for (UINT i = 0; i < count; ++i)
            got.push_back(Take(names[i]));
        EXPECT_EQ(got, c.names);
        info->ReleaseFuncDesc(f);
    }

    // A put's input has no stored name; ConfigureDB takes a 16-bit impedance.
    FUNCDESC* put = nullptr;
    ITypeInfo* main = Info(IID_IDorvex);
    ASSERT_EQ(main->GetFuncDesc(17, &put), S_OK);
    ASSERT_EQ(put->cParams, 1);
    // A put receives its value directly, so VT_R8 is the whole type. The matching get at index 16
    // has VT_PTR in front of it, because it writes through a pointer.
    EXPECT_EQ(put->lprgelemdescParam[0].tdesc.vt, VT_R8);
    main->ReleaseFuncDesc(put);
    // This check and the next read the tables the library is built from, not what ITypeInfo
    // reports.
    EXPECT_EQ(dorvex_typelib::kIDorvexFunctions[17].params[0].name, nullptr);
    EXPECT_EQ(dorvex_typelib::kIDorvexProcessedMeasurementDBFunctions[1].params[0].vt, VT_I2);
}

// Constants are read back in declaration order (not numeric order), with no help strings.
TEST_F(DorvexTypeLibrary, EnumerationsKeepDeclarationOrder)
{
    // `type` is the library index of the enumeration and `index` the position of the constant in
    // it. DorvexIviDmmFunctionTemperature shows that the two orders differ: it stands last, at
    // index 12, with the value 0. The value is a signed LONG, so an HRESULT with its failure bit
    // set is negative: -2147204587 is 0x80044215.
    const struct {
        UINT type;
        UINT index;
        const char* name;
        LONG value;
    } cases[] = {
        {0, 2, "DorvexIviDmmFunction2WireRes", 5},
        {0, 3, "DorvexIviDmmFunction4WireRes", 101},
        {0, 12, "DorvexIviDmmFunctionTemperature", 0},
        {1, 5, "DorvexRangeAutoRange", 5},
        {1, 39, "DorvexRange100KHz", 39},
        {1, 41, "DorvexRange1000mAAC", 41},
        {6, 0, "DorvexTemperatureUnitsCelcius", 0},
        {7, 1, "E_DORVEX_IO_TIMEOUT", -2147204587},
        {7, 3, "S_DORVEX_NO_SECONDARY_FUNCTION_SELECTED", 0x00044001},
    };
    for (const auto& c : cases) {
        ITypeInfo* info = Info(c.type);
        VARDESC* v = nullptr;
        ASSERT_EQ(info->GetVarDesc(c.index, &v), S_OK);
        EXPECT_EQ(v->varkind, VAR_CONST);
        EXPECT_EQ(v->lpvarValue->vt, VT_I4);
        EXPECT_EQ(v->lpvarValue->lVal, c.value) << c.name;
        // A constant has a member identifier like a function, and its name is found through the
        // same GetDocumentation call. The descriptor must still be held here, since both the
        // identifier and the value are read from it.
        const Documentation d = Document(info, v->memid);
        EXPECT_EQ(d.name, c.name);
        EXPECT_FALSE(d.hasDoc) << c.name;
        info->ReleaseVarDesc(v);
    }
}

// The coclass lists 26 interfaces, IDorvex first as the default; IDorvex itself derives from IIviDriver.
TEST_F(DorvexTypeLibrary, CoclassListsItsInterfacesWithIDorvexAsDefault)
{
    ITypeInfo* coclass = Info(CLSID_Dorvex);
    // The order counts: the position of an interface here is the index GetImplTypeFlags and
    // GetRefTypeOfImplType take.
    const GUID expected[] = {IID_IDorvex,
                             IID_IIviDriver,
                             IID_IIviDriverOperation,
                             IID_IIviDriverIdentity,
                             IID_IIviComponentIdentity,
                             IID_IIviDriverUtility,
                             IID_IIviDmm,
                             IID_IIviDmmAC,
                             IID_IIviDmmAdvanced,
                             IID_IIviDmmFrequency,
                             IID_IIviDmmMeasurement,
                             IID_IIviDmmTemperature,
                             IID_IIviDmmRTD,
                             IID_IIviDmmThermocouple,
                             IID_IIviDmmThermistor,
                             IID_IIviDmmTrigger,
                             IID_IIviDmmMultiPoint,
                             IID_IDorvexSystem,
                             IID_IDorvexMeasurement,
                             IID_IDorvexProcessedMeasurement,
                             IID_IDorvexProcessedMeasurementWatts,
                             IID_IDorvexProcessedMeasurementVA,
                             IID_IDorvexProcessedMeasurementDB,
                             IID_IDorvexProcessedMeasurementAXplusB,
                             IID_IDorvexTemperature,
                             IID_IDorvexTemperatureRTD};
    // Fatal, since the loop indexes kCoclassInterfaces by the length of the expected list.
    ASSERT_EQ(std::size(dorvex_typelib::kCoclassInterfaces), std::size(expected));
    for (UINT i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(dorvex_typelib::kCoclassInterfaces[i].iid, expected[i]) << i;
        // Starts at a value that no row expects, so a call that reports success without writing
        // the flags cannot pass as 0.
        INT flags = -1;
        ASSERT_EQ(coclass->GetImplTypeFlags(i, &flags), S_OK);
        EXPECT_EQ(flags, i == 0 ? IMPLTYPEFLAG_FDEFAULT : 0) << i;
    }
    // Follows the first entry all the way to its name. The flags alone would show only that some
    // interface is the default, not that the reference leads to IDorvex.
    HREFTYPE ref = 0;
    ASSERT_EQ(coclass->GetRefTypeOfImplType(0, &ref), S_OK);
    ITypeInfo* first = nullptr;
    ASSERT_EQ(coclass->GetRefTypeInfo(ref, &first), S_OK);
    infos_.push_back(first);
    EXPECT_EQ(Document(first, MEMBERID_NIL).name, "IDorvex");

    // Entry 8 is IDorvex in index order, 9 to 17 are the other interfaces of this library, and 18
    // is the coclass. An interface has its base as its one implemented type, so entry 0 is the
    // base.
    ASSERT_EQ(dorvex_typelib::kTypes[8].implemented.size(), 1u);
    EXPECT_EQ(dorvex_typelib::kTypes[8].implemented[0].iid, IID_IIviDriver);
    for (UINT i = 9; i < 18; ++i)
        EXPECT_EQ(dorvex_typelib::kTypes[i].implemented[0].iid, IID_IUnknown) << i;
}

// IUnknown takes exactly its three slots, so the library's function offsets are the slots of the C++ tables that a
// C client calls through.
TEST_F(DorvexTypeLibrary, FunctionOffsetsAreTheSlotsOfTheDeclarations)
{
    // Checked first because the offsets below build on it: if IUnknown took another number of
    // slots, each slot measured from the declarations would move with it.
    EXPECT_EQ(VtableSlot(&IProbe::First), 3);
    struct Case {
        const GUID& iid;
        std::vector<std::ptrdiff_t> slots;
    };
    // clang-format off
#define ROW_SLOT(I, member, ...) VtableSlot(&I::member),
// Expands to one Case for each interface, with the slots in the order of its member rows. The
// position in `slots` is therefore also the function's index in the type library. ROW_SLOT uses
// only the interface and the member name and drops the other columns.
#define OWN_CASE(I, ...) Case{I::iid, {DORVEX_MEMBERS_##I(ROW_SLOT, I)}},
    const Case cases[] = {DORVEX_OWN_INTERFACES(OWN_CASE)};
#undef OWN_CASE
#undef ROW_SLOT
    // clang-format on
    for (const Case& c : cases) {
        // The loop runs over the slots of the declarations and would not notice a surplus function
        // at the end of the library's list. EveryReferenceResolvesIntoItsLibrary compares those
        // counts. For an interface directly on IUnknown the first offset is 3 * 8 = 24 bytes.
        ITypeInfo* info = Info(c.iid);
        for (UINT i = 0; i < c.slots.size(); ++i) {
            FUNCDESC* f = nullptr;
            ASSERT_EQ(info->GetFuncDesc(i, &f), S_OK);
            EXPECT_EQ(f->oVft, static_cast<SHORT>(c.slots[i] * sizeof(void*))) << GuidToString(c.iid) << " " << i;
            info->ReleaseFuncDesc(f);
        }
    }
}

// The four imported libraries, in the library's order, each with its identifier, version and file.
TEST_F(DorvexTypeLibrary, ImportsItsFourLibraries)
{
    // The identifiers are compared as text, so they must be written the way GuidToString prints
    // them, with braces and capital letters.
    const struct {
        const char* guid;
        WORD major;
        WORD minor;
        const char* file;
    } expected[] = {
        {"{47ED5120-A398-11D4-BA58-000064657374}", 1, 0, "IviDriverTypeLib.dll"},
        {"{00020430-0000-0000-C000-000000000046}", 2, 0, "stdole2.tlb"},
        {"{DB8CBF00-D6D3-11D4-AA51-00A024EE30BD}", 5, 7, "GlobMgr.dll"},
        {"{47ED5122-A398-11D4-BA58-000064657374}", 3, 0, "IviDmmTypeLib.dll"},
    };
    // Fatal, as both lists are indexed by the same counter below.
    ASSERT_EQ(kDorvexTypeLib.imports.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const TypeLibImportDesc& import = kDorvexTypeLib.imports[i];
        EXPECT_EQ(GuidToString(import.libid), expected[i].guid) << i;
        EXPECT_EQ(import.majorVersion, expected[i].major) << i;
        EXPECT_EQ(import.minorVersion, expected[i].minor) << i;
        EXPECT_STREQ(import.file, expected[i].file) << i;
        // The linked table is the library the entry names.
        ASSERT_NE(import.table, nullptr) << i;
        // The identity stands twice, in the import entry and in the table it links to. These three
        // lines keep the two from drifting apart when one of them is edited.
        EXPECT_EQ(import.table->libid, import.libid) << i;
        EXPECT_EQ(import.table->majorVersion, import.majorVersion) << i;
        EXPECT_EQ(import.table->minorVersion, import.minorVersion) << i;
    }
}

// Every interface the coclass lists, and every interface's base, resolves through ITypeInfo to the library that
// declares it; the IVI interfaces arrive with the members the driver serves, in table order.
TEST_F(DorvexTypeLibrary, EveryReferenceResolvesIntoItsLibrary)
{
    ITypeInfo* coclass = Info(CLSID_Dorvex);
    // kCoclassTables and the coclass's interface list must have the same order, because one index
    // is used for both. The GUID comparison below fails at the first place where they part.
    for (UINT i = 0; i < std::size(dorvex_members::kCoclassTables); ++i) {
        const InterfaceTable& table = *dorvex_members::kCoclassTables[i];
        ITypeInfo* target = ImplType(coclass, i);
        ASSERT_NE(target, nullptr) << table.id->name;
        EXPECT_EQ(GuidOf(target), table.id->iid) << table.id->name;
        EXPECT_EQ(Document(target, MEMBERID_NIL).name, table.id->name);
        // Picks the expected library by position: 0 is IDorvex and 17 onwards are the driver's
        // other interfaces, 1 to 5 come from the IVI driver library, and 6 to 16 from the IVI DMM
        // library. Adding an interface to the coclass shifts these limits.
        const GUID expectedLib = i == 0 || i >= 17 ? LIBID_DorvexLib : i < 6 ? LIBID_IviDriverLib : LIBID_IviDmmLib;
        EXPECT_EQ(LibraryOf(target).guid, expectedLib) << table.id->name;

        TYPEATTR* attr = nullptr;
        ASSERT_EQ(target->GetTypeAttr(&attr), S_OK);
        // Fatal because the row index is used as the function index below. cFuncs holds only the
        // interface's own functions, like `rows`.
        ASSERT_EQ(attr->cFuncs, table.rows.size()) << table.id->name;
        // The table size includes what is inherited. EntryCount covers the bases except IUnknown,
        // whose three slots are added here: for IDorvex 3 + 40 = 43 entries, or 344 bytes.
        EXPECT_EQ(attr->cbSizeVft, (3 + EntryCount(table)) * sizeof(void*)) << table.id->name;
        EXPECT_EQ(attr->wTypeFlags, TYPEFLAG_FOLEAUTOMATION) << table.id->name;
        target->ReleaseTypeAttr(attr);
        for (UINT f = 0; f < table.rows.size(); ++f) {
            const MemberRow& row = *table.rows[f];
            FUNCDESC* desc = nullptr;
            ASSERT_EQ(target->GetFuncDesc(f, &desc), S_OK);
            const Documentation d = Document(target, desc->memid);
            const std::string name = row.name;
            // The library stores a property under its bare name, so the four characters of get_ or
            // put_ are dropped: get_Vendor is found as Vendor. A plain method keeps its whole
            // name.
            EXPECT_EQ(d.name, AccessorOf(name) == Accessor::Method ? name : name.substr(4)) << table.id->name;
            EXPECT_EQ(desc->invkind, dorvex_typelib::InvokeKindOf(row)) << row.name;
            // Pure virtual, standard calling convention, neither hidden nor restricted.
            EXPECT_EQ(desc->funckind, FUNC_PUREVIRTUAL) << row.name;
            EXPECT_EQ(desc->callconv, CC_STDCALL) << row.name;
            EXPECT_EQ(desc->wFuncFlags, 0) << row.name;
            EXPECT_EQ(desc->elemdescFunc.tdesc.vt, VT_HRESULT) << row.name;
            // A property's second accessor shares the first one's identifier.
            const std::string previous = f > 0 ? table.rows[f - 1]->name : "";
            // True when this row and the one directly before it are the two accessors of one
            // property, so a pair has to be adjacent in the table. The Method checks come before
            // substr(4), which throws on a string shorter than four characters such as the empty
            // `previous` of row 0.
            const bool second = AccessorOf(name) != Accessor::Method && AccessorOf(previous) != Accessor::Method &&
                                AccessorOf(previous) != AccessorOf(name) && previous.substr(4) == name.substr(4);
            // For put_PrimaryFunction of IDorvex, f is 10, the depth is 2 and `second` is true:
            // 0x60000000 + 0x20000 + 10 - 1 = 0x60020009, the identifier of its get.
            EXPECT_EQ(desc->memid, static_cast<MEMBERID>(0x60000000 + table.depth * 0x10000 + f - (second ? 1 : 0)))
                << row.name;
            ASSERT_EQ(static_cast<std::size_t>(desc->cParams), row.params.size()) << row.name;
            for (std::size_t p = 0; p < row.params.size(); ++p) {
                const USHORT flags = desc->lprgelemdescParam[p].paramdesc.wParamFlags;
                const ParamDirection direction = row.params[p].direction;
                // An InRef parameter falls into the last case: it is passed by pointer but only
                // read, so it is flagged as plain input, like Buffer of WriteBytes. InOut carries
                // both directions without PARAMFLAG_FRETVAL, which is kept for Out.
                EXPECT_EQ(flags, direction == ParamDirection::Out     ? PARAMFLAG_FOUT | PARAMFLAG_FRETVAL
                                 : direction == ParamDirection::InOut ? PARAMFLAG_FIN | PARAMFLAG_FOUT
                                                                      : PARAMFLAG_FIN)
                    << row.name << " " << p;
                // Compares the outermost type only, which is VT_PTR for a value passed by pointer.
                // ParameterTypesLeadToTheirTypes looks at what lies behind it.
                EXPECT_EQ(desc->lprgelemdescParam[p].tdesc.vt, row.params[p].vt) << row.name << " " << p;
            }
            target->ReleaseFuncDesc(desc);
        }

        // The base, down to IUnknown of the standard library.
        ITypeInfo* at = target;
        // Climbs the member tables and the type library in step, one base at a time. For IDorvex
        // it goes to IIviDriver and then to IUnknown, so `at` ends in the standard library. If the
        // table chain were shorter than the library's, `at` would stop too early and the library
        // check after the loop would fail.
        for (const InterfaceTable* base = table.base; base != nullptr; base = base->base) {
            at = ImplType(at, 0);
            ASSERT_NE(at, nullptr) << table.id->name;
            EXPECT_EQ(GuidOf(at), base->id->iid) << table.id->name;
        }
        EXPECT_EQ(LibraryOf(at).guid, LIBID_StdOle) << table.id->name;
        EXPECT_EQ(LibraryOf(at).wMajorVerNum, 2) << table.id->name;
    }
}

// Parameter types name the enumeration or interface they take, through the chain of pointers and arrays.
TEST_F(DorvexTypeLibrary, ParameterTypesLeadToTheirTypes)
{
    // `chain` lists the types from the outside in. The System property of IDorvex, function 8, is
    // {VT_PTR, VT_PTR, VT_USERDEFINED}: the caller's output pointer, the interface pointer written
    // there, and the interface. `type` is null and `library` zero where the chain ends in a
    // built-in type.
    const struct {
        const GUID& iid;
        UINT function;
        UINT param;
        std::vector<VARTYPE> chain;
        const char* type; // what the VT_USERDEFINED names
        GUID library;
    } cases[] = {
        {IID_IDorvex, 0, 0, {VT_USERDEFINED}, "DorvexIviDmmFunctionEnum", LIBID_DorvexLib},
        {IID_IDorvex, 0, 1, {VT_R8}, nullptr, {}},
        {IID_IDorvex, 4, 0, {VT_USERDEFINED}, "DorvexReadingRateEnum", LIBID_DorvexLib},
        {IID_IDorvex, 5, 1, {VT_USERDEFINED}, "DorvexSecondaryRangeEnum", LIBID_DorvexLib},
        {IID_IDorvex, 6, 1, {VT_USERDEFINED}, "DorvexRangeEnum", LIBID_DorvexLib},
        {IID_IDorvex, 7, 0, {VT_USERDEFINED}, "DorvexSecondaryFunctionEnum", LIBID_DorvexLib},
        {IID_IDorvex, 8, 0, {VT_PTR, VT_PTR, VT_USERDEFINED}, "IDorvexSystem", LIBID_DorvexLib},
        {IID_IDorvex, 12, 0, {VT_PTR, VT_USERDEFINED}, "DorvexRangeEnum", LIBID_DorvexLib},
        {IID_IDorvex, 13, 0, {VT_USERDEFINED}, "DorvexRangeEnum", LIBID_DorvexLib},
        {IID_IDorvex, 16, 0, {VT_PTR, VT_R8}, nullptr, {}},
        {IID_IDorvexSystem, 0, 0, {VT_PTR, VT_SAFEARRAY, VT_UI1}, nullptr, {}},
        {IID_IDorvexSystem, 1, 0, {VT_PTR, VT_BSTR}, nullptr, {}},
        {IID_IDorvexSystem, 2, 0, {VT_PTR, VT_SAFEARRAY, VT_UI1}, nullptr, {}},
        {IID_IDorvexSystem, 2, 1, {VT_PTR, VT_I8}, nullptr, {}},
        {IID_IDorvexSystem, 4, 0, {VT_PTR, VT_I4}, nullptr, {}},
        {IID_IDorvexSystem, 5, 0, {VT_PTR, VT_PTR, VT_USERDEFINED}, "IFormattedIO488", LIBID_VisaComGlobMgr},
        {IID_IDorvexMeasurement, 0, 1, {VT_PTR, VT_BOOL}, nullptr, {}},
        {IID_IDorvexProcessedMeasurementDB, 1, 0, {VT_I2}, nullptr, {}},
        {IID_IDorvexTemperature, 0, 0, {VT_PTR, VT_PTR, VT_USERDEFINED}, "IDorvexTemperatureRTD", LIBID_DorvexLib},
        {IID_IDorvexTemperatureRTD, 1, 0, {VT_USERDEFINED}, "DorvexRTDSensorTypeEnum", LIBID_DorvexLib},
        {IID_IDorvexTemperatureRTD, 1, 1, {VT_USERDEFINED}, "DorvexTemperatureUnitsEnum", LIBID_DorvexLib},
    };
    for (const auto& c : cases) {
        ITypeInfo* info = Info(c.iid);
        FUNCDESC* f = nullptr;
        ASSERT_EQ(info->GetFuncDesc(c.function, &f), S_OK);
        const std::string where = Document(info, f->memid).name + " " + std::to_string(c.param);
        ASSERT_LT(c.param, static_cast<UINT>(f->cParams)) << where;
        const TYPEDESC* t = &f->lprgelemdescParam[c.param].tdesc;
        // The length is checked from both sides. A real type shorter than the expected chain makes
        // `t` null and stops at the assertion, and a longer one leaves `t` set and is caught after
        // the loop.
        for (VARTYPE expected : c.chain) {
            ASSERT_NE(t, nullptr) << where;
            EXPECT_EQ(t->vt, expected) << where;
            if (t->vt == VT_USERDEFINED) {
                // The reference number is valid only for the type info that holds the function, so
                // it is resolved through `info`. The target may lie in another library, as
                // IFormattedIO488 does.
                ITypeInfo* named = Follow(info, t->hreftype);
                ASSERT_NE(named, nullptr) << where;
                EXPECT_EQ(Document(named, MEMBERID_NIL).name, c.type ? c.type : "") << where;
                EXPECT_EQ(LibraryOf(named).guid, c.library) << where;
            }
            // lptdesc shares a union with hreftype, so it may be read only for a pointer or an
            // array. Any other type ends the walk.
            t = t->vt == VT_PTR || t->vt == VT_SAFEARRAY ? t->lptdesc : nullptr;
        }
        EXPECT_EQ(t, nullptr) << where << ": the chain goes on";
        info->ReleaseFuncDesc(f);
    }
}

// The imported interfaces' function offsets are the slots of the platform's declarations.
TEST_F(DorvexTypeLibrary, ImportedFunctionOffsetsAreTheSlotsOfTheDeclarations)
{
    // Same form as in FunctionOffsetsAreTheSlotsOfTheDeclarations, here for interfaces that live
    // in the imported libraries.
    struct Case {
        const GUID& iid;
        std::vector<std::ptrdiff_t> slots;
    };
    // clang-format off
#define ROW_SLOT(I, member, ...) VtableSlot(&I::member),
// The list produced from this macro holds only interfaces with a member table. IFormattedIO488 has
// none among them, so its case is written out by hand in slot order.
#define IVI_CASE(I, ...) Case{I::iid, {DORVEX_MEMBERS_##I(ROW_SLOT, I)}},
    const Case cases[] = {
        DORVEX_IVI_INTERFACES(IVI_CASE)
        Case{IID_IFormattedIO488, {VtableSlot(&IFormattedIO488::get_IO), VtableSlot(&IFormattedIO488::putref_IO),
                                   VtableSlot(&IFormattedIO488::WriteString), VtableSlot(&IFormattedIO488::ReadString),
                                   VtableSlot(&IFormattedIO488::FlushWrite), VtableSlot(&IFormattedIO488::FlushRead)}},
    };
#undef IVI_CASE
#undef ROW_SLOT
    // clang-format on
    for (const Case& c : cases) {
        // Set once an import is found that declares the interface. It also ends the search, so
        // later imports are not opened.
        ITypeInfo* info = nullptr;
        for (const TypeLibImportDesc& import : kDorvexTypeLib.imports) {
            ITypeLib* lib = nullptr;
            ASSERT_EQ(ComRtCreateTypeLib(*import.table, &lib), S_OK);
            // Failing here is normal, as an interface is declared in one of the four imports and
            // the others do not know it. A miss is therefore not reported, and only finding it
            // nowhere fails, at the assertion after the loop.
            if (SUCCEEDED(lib->GetTypeInfoOfGuid(c.iid, &info)))
                infos_.push_back(info);
            // Gives back only this loop's reference to the library. `info` is used further on, so
            // it relies on its own reference, which infos_ holds until TearDown.
            lib->Release();
            if (info != nullptr)
                break;
        }
        ASSERT_NE(info, nullptr) << GuidToString(c.iid);
        TYPEATTR* attr = nullptr;
        ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
        // Compares the counts, so a function missing from or added to the end of either list is
        // noticed as well.
        EXPECT_EQ(attr->cFuncs, c.slots.size()) << GuidToString(c.iid);
        info->ReleaseTypeAttr(attr);
        for (UINT i = 0; i < c.slots.size(); ++i) {
            FUNCDESC* f = nullptr;
            ASSERT_EQ(info->GetFuncDesc(i, &f), S_OK);
            // IIviDriver::Close is row 5 of an interface directly on IUnknown, so its slot is 3 +
            // 5 = 8 and its offset 64 bytes. oVft is a SHORT, hence the cast of the product.
            EXPECT_EQ(f->oVft, static_cast<SHORT>(c.slots[i] * sizeof(void*))) << GuidToString(c.iid) << " " << i;
            info->ReleaseFuncDesc(f);
        }
    }
}

} // namespace
