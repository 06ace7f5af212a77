/*
 * Checks the dispatch table behind DispatchObject, using a Recorder that declares a method, a
 * readable and writable property, and a member that fails. Calls go in by name through
 * ComRtInvokeByName or as raw DISPPARAMS through Invoke; the table picks the entry, puts the
 * arguments in declared order, converts them and runs the handler. The tests then read what the
 * Recorder stored, or the error code and argument index that came back.
 */
#include <gtest/gtest.h>

#include <comrt/com.h>
#include <comrt/dispatch.h>

#include <string>
#include <vector>

namespace {

// Sets the type alone; the caller fills in the matching value member before the variant is used as
// an argument.
VARIANT Var(VARTYPE vt)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    return v;
}
VARIANT I4(LONG x)
{
    VARIANT v = Var(VT_I4);
    v.lVal = x;
    return v;
}
// The variant owns the new BSTR, so it has to be cleared; most tests leave that to Args.
VARIANT Str(const char* s)
{
    VARIANT v = Var(VT_BSTR);
    v.bstrVal = SysAllocStringFromNarrow(s);
    return v;
}

// Owns a list of variants.
struct Args {
    std::vector<VARIANT> v;
    // Copies the variants as they are, BSTR pointers included, so the vector takes over the
    // strings and the destructor frees them once. A copied Args would free the same strings again.
    Args(std::initializer_list<VARIANT> list) : v(list) {}
    ~Args()
    {
        for (VARIANT& x : v)
            VariantClear(&x);
    }
};

// A listener-like object: records the arguments of OnTraceEvent, has a property and a failing method.
class Recorder : public DispatchObject {
public:
    struct Call {
        ULONG pid;
        std::string id;
        LONG kind;
        std::string xml;
    };
    std::vector<Call> calls;
    LONG level = 3;

    Recorder()
    {
        Table().Add(
            {.name = "OnTraceEvent",
             .dispid = 7,
             .params = {VT_UI4, VT_BSTR, VT_I4, VT_BSTR},
             .paramNames = {"ProcessId", "Identifier", "Kind", "Xml"},
             .handler = [this](const VARIANT* a, VARIANT*) {
                 // The union members are read without looking at vt, because the table has already
                 // converted each argument to its declared type. The strings are copied, as the
                 // BSTRs belong to the caller.
                 calls.push_back({a[0].ulVal, NarrowFromBstr(a[1].bstrVal), a[2].lVal, NarrowFromBstr(a[3].bstrVal)});
                 return S_OK;
             }});
        // This entry and the next share a name and a dispid; their kinds differ, so the flags of
        // the call decide whether the getter or the setter runs.
        Table().Add({.name = "Level",
                     .dispid = 8,
                     .kinds = DISPATCH_PROPERTYGET,
                     .handler = [this](const VARIANT*, VARIANT* r) {
                         r->vt = VT_I4;
                         r->lVal = level;
                         return S_OK;
                     }});
        Table().Add({.name = "Level",
                     .dispid = 8,
                     .kinds = DISPATCH_PROPERTYPUT,
                     .params = {VT_I4},
                     .handler = [this](const VARIANT* a, VARIANT*) {
                         level = a[0].lVal;
                         return S_OK;
                     }});
        Table().Add({.name = "Fail", .dispid = 9, .handler = [](const VARIANT*, VARIANT*) {
                         ICreateErrorInfo* create = nullptr;
                         if (CreateErrorInfo(&create) == S_OK) {
                             std::u16string text = u"it broke";
                             create->SetDescription(text.data());
                             IErrorInfo* info = nullptr;
                             create->QueryInterface(IErrorInfo::iid, reinterpret_cast<void**>(&info));
                             // SetErrorInfo keeps a reference of its own, so both local ones are
                             // released here. The error object then waits on this thread until the
                             // caller of the handler collects it.
                             SetErrorInfo(0, info);
                             info->Release();
                             create->Release();
                         }
                         return E_ACCESSDENIED;
                     }});
    }
};

TEST(DispatchTable, InvokeDeliversFourArgumentsInDeclaredOrder)
{
    auto* listener = new Recorder;
    // By name, as the trace writer calls listeners.
    Args args{Var(VT_UI4), Str("Dorvex"), I4(1), Str("<Call Name=\"x\"/>")};
    // Above the signed limit of 2147483647, so handling the value as a LONG on the way would show.
    args.v[0].ulVal = 4000000000u;
    // The name matches without regard to case, and this helper takes its arguments in declared
    // order, unlike the raw form below.
    ASSERT_EQ(ComRtInvokeByName(listener, "ontraceevent", args.v.data(), 4), S_OK);

    // Raw DISPPARAMS: the last argument first; other types are converted to the declared ones.
    Args reversed{Str("<second/>"), Str("7"), I4(99), Str("123")};
    // Read from the end: "123" becomes the UI4 123, 99 becomes the string "99", "7" becomes the I4
    // 7, and "<second/>" stays a string.
    DISPPARAMS dp{reversed.v.data(), nullptr, 4, 0};
    ASSERT_EQ(listener->Invoke(7, IID_NULL, 0x400, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr), S_OK);

    ASSERT_EQ(listener->calls.size(), 2u);
    EXPECT_EQ(listener->calls[0].pid, 4000000000u);
    EXPECT_EQ(listener->calls[0].id, "Dorvex");
    EXPECT_EQ(listener->calls[0].kind, 1);
    EXPECT_EQ(listener->calls[0].xml, "<Call Name=\"x\"/>");
    EXPECT_EQ(listener->calls[1].pid, 123u);
    EXPECT_EQ(listener->calls[1].id, "99");
    EXPECT_EQ(listener->calls[1].kind, 7);
    EXPECT_EQ(listener->calls[1].xml, "<second/>");
    EXPECT_EQ(listener->Release(), 0u);
}

TEST(DispatchTable, NamesAndNamedArguments)
{
    auto* object = new Recorder;
    std::u16string member = u"ONTRACEEVENT", kind = u"kind", xml = u"Xml", bogus = u"Bogus";
    LPOLESTR names[] = {member.data(), xml.data(), kind.data(), bogus.data()};
    DISPID ids[4];
    // The first name is the member and the rest are its parameters, whose ids are their zero-based
    // positions: Xml is 3 and Kind is 2. One unknown name fails the call, yet the known ones are
    // still filled in.
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 4, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 7);
    EXPECT_EQ(ids[1], 3);
    EXPECT_EQ(ids[2], 2);
    EXPECT_EQ(ids[3], DISPID_UNKNOWN);
    LPOLESTR unknown[] = {bogus.data()};
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, unknown, 1, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);

    // Two positional arguments, then Xml and Kind by name in either order.
    Args args{Str("<named/>"), I4(5), Str("Id"), I4(11)};
    DISPID named[] = {3, 2};
    // Named arguments come first in the array, matched by index with their ids: "<named/>" goes to
    // 3 and 5 to 2. The two left are positional and reversed, so 11 goes to parameter 0 and "Id"
    // to 1.
    DISPPARAMS dp{args.v.data(), named, 4, 2};
    ASSERT_EQ(object->Invoke(7, IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr), S_OK);
    ASSERT_EQ(object->calls.size(), 1u);
    EXPECT_EQ(object->calls[0].pid, 11u);
    EXPECT_EQ(object->calls[0].id, "Id");
    EXPECT_EQ(object->calls[0].kind, 5);
    EXPECT_EQ(object->calls[0].xml, "<named/>");

    // A property: put takes its value as the named DISPID_PROPERTYPUT argument.
    VARIANT value = I4(42);
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS putParams{&value, &put, 1, 1};
    ASSERT_EQ(object->Invoke(8, IID_NULL, 0, DISPATCH_PROPERTYPUT, &putParams, nullptr, nullptr, nullptr), S_OK);
    VARIANT result = Var(VT_EMPTY);
    // With both flags given, an entry that accepts either one is enough, so the getter is found.
    // It must return 42, not the initial 3, which proves the put arrived.
    ASSERT_EQ(ComRtInvokeByName(object, "level", nullptr, 0, &result, nullptr, DISPATCH_METHOD | DISPATCH_PROPERTYGET),
              S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 42);
    object->Release();
}

TEST(DispatchTable, BadCallsAreRefusedWithTheirCodes)
{
    auto* object = new Recorder;
    // In reversed order the last string is the first parameter, a UI4, so the failed conversion is
    // reported at array index 3, not at parameter 0.
    Args four{Str("a"), Str("b"), Str("c"), Str("not a number")};
    Args one{I4(1)};
    // With four arguments and two names, the two positional ones fill parameters 0 and 1. The name
    // 0 then hits a slot already taken, and the error index 0 is that argument's place in the
    // array.
    DISPID named[] = {0, 9};
    struct Case {
        const char* what;
        DISPID id;
        IID riid;
        WORD flags;
        DISPPARAMS params;
        HRESULT expected;
        UINT argErr;
    } cases[] = {
        {"too few", 7, IID_NULL, DISPATCH_METHOD, {one.v.data(), nullptr, 1, 0}, DISP_E_BADPARAMCOUNT, 77},
        {"unconvertible UI4", 7, IID_NULL, DISPATCH_METHOD, {four.v.data(), nullptr, 4, 0}, DISP_E_TYPEMISMATCH, 3},
        {"unknown member", 70, IID_NULL, DISPATCH_METHOD, {nullptr, nullptr, 0, 0}, DISP_E_MEMBERNOTFOUND, 77},
        {"riid not null", 9, IID_IUnknown, DISPATCH_METHOD, {nullptr, nullptr, 0, 0}, DISP_E_UNKNOWNINTERFACE, 77},
        {"put on a method", 9, IID_NULL, DISPATCH_PROPERTYPUT, {nullptr, nullptr, 0, 0}, DISP_E_MEMBERNOTFOUND, 77},
        {"named positional slot", 7, IID_NULL, DISPATCH_METHOD, {four.v.data(), named, 4, 2}, DISP_E_PARAMNOTFOUND, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 77 is a marker no case can produce as an index: where it is expected back, the call must
        // leave the argument index untouched.
        UINT argErr = 77;
        EXPECT_EQ(object->Invoke(c.id, c.riid, 0, c.flags, &c.params, nullptr, nullptr, &argErr), c.expected);
        EXPECT_EQ(argErr, c.argErr);
    }
    // Every refusal came before the handler ran, so a bad call has no side effect.
    EXPECT_TRUE(object->calls.empty());

    // A failing member: the HRESULT as is, or DISP_E_EXCEPTION with the error information in EXCEPINFO.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(object->Invoke(9, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), E_ACCESSDENIED);
    EXCEPINFO info{};
    // The same member and the same failure as above; passing an EXCEPINFO is what turns the plain
    // code into DISP_E_EXCEPTION and moves the original into scode.
    EXPECT_EQ(object->Invoke(9, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, &info, nullptr), DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, E_ACCESSDENIED);
    EXPECT_EQ(NarrowFromBstr(info.bstrDescription), "it broke");
    // The description is a BSTR now owned by the caller, so it is released here.
    ComRtClearExcepInfo(&info);
    object->Release();
}

} // namespace
