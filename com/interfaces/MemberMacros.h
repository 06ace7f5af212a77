// The shape of a member table and the macros that expand it.
//
// A table is a macro DORVEX_MEMBERS_<Interface>(M, I) that calls M once per own member, in table order:
//
//     M(I, Name, Kind, Implementation, (row data), params...)
//
//   Name       the member with "get_"/"put_", as C++ declares it
//   Kind       a MemberKind enumerator: what the wrapper does around the implementation (MemberRow.h); a row's
//              templates must fit its kind (MemberTables.h)
//   Implementation
//              what the driver class's operation I_Name does behind the wrapper:
//                Own                 written by hand, in the file that the member's or property's name leads to
//                                    (docs/layout.md; tests/com/interfaces/own_member_files_test.cpp holds it)
//                Core                the driver core's operation of the same name
//                SubInterface        hands out another interface of the same object (a getter with one output)
//                Sends               sends the command its wrapper formatted; nothing while simulating
//                Refused(text)       a method refused with MSG_METHOD_NOT_SUPPORTED and text, or a get or put
//                                    refused with MSG_PROPERTY_NOT_SUPPORTED naming the property, text explaining
//                Refused(get, put)   a property pair refused with its own explanation for each accessor
//                RefusedByOperation  a method refused with the driver operation's name ("Dorvex::I_Name") as text
//                NotImplemented      E_NOTIMPL without error information
//              Every token but Own is defined from the row (com/driver/RowOperations.cpp); an unknown token, a Core
//              member the core lacks or a SubInterface member without one output fails to compile, and an Own
//              member left unwritten fails to link, libdorvex.so as much as a program (--no-undefined).
//   row data   parenthesised designated initialisers of MemberRow after .params, in field order, or ()
//   params     one (CppType, name, Direction, TraceType [, traceName]) per parameter, in declaration order, at most
//              four (a fifth fails with a message that says so); CppType
//              is the declared type (an output is a pointer), Direction a ParamDirection, TraceType a TraceType
//
// DORVEX_PARAM_DECLS(params...) gives the declaration's parameter list, DORVEX_PARAM_TYPES(params...) its types and
// DORVEX_PARAM_NAMES(params...) its argument list, for code that declares or overrides a member.
#pragma once

// clang-format off
#define DORVEX_PP_PICK(_0, _1, _2, _3, _4, _5, _6, _7, _8, NAME, ...) NAME
// The number of arguments, up to eight.
#define DORVEX_PP_COUNT(...) DORVEX_PP_PICK(_0 __VA_OPT__(,) __VA_ARGS__, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define DORVEX_PP_EACH_0(F)
#define DORVEX_PP_EACH_1(F, a) F a
#define DORVEX_PP_EACH_2(F, a, b) F a, F b
#define DORVEX_PP_EACH_3(F, a, b, c) F a, F b, F c
#define DORVEX_PP_EACH_4(F, a, b, c, d) F a, F b, F c, F d
// Five to eight: one error that says the limit, in place of a hundred about what the expansion became.
#define DORVEX_PP_EACH_TOO_MANY(F, ...) _Pragma("GCC error \"a member row takes at most four parameters\"")
// F applied to every parenthesised argument, comma-separated; up to four.
#define DORVEX_PP_FOR_EACH(F, ...)                                                                       \
    DORVEX_PP_PICK(_0 __VA_OPT__(,) __VA_ARGS__, DORVEX_PP_EACH_TOO_MANY, DORVEX_PP_EACH_TOO_MANY,       \
                   DORVEX_PP_EACH_TOO_MANY, DORVEX_PP_EACH_TOO_MANY, DORVEX_PP_EACH_4, DORVEX_PP_EACH_3, \
                   DORVEX_PP_EACH_2, DORVEX_PP_EACH_1, DORVEX_PP_EACH_0)(F __VA_OPT__(,) __VA_ARGS__)
// (a, b) -> , a, b ; () -> nothing
#define DORVEX_PP_TAIL(...) __VA_OPT__(, __VA_ARGS__)

#define DORVEX_PARAM_DECL(T, n, ...) T n
#define DORVEX_PARAM_TYPE(T, ...) T
#define DORVEX_PARAM_NAME(T, n, ...) n
#define DORVEX_PARAM_DECLS(...) DORVEX_PP_FOR_EACH(DORVEX_PARAM_DECL, __VA_ARGS__)
#define DORVEX_PARAM_TYPES(...) DORVEX_PP_FOR_EACH(DORVEX_PARAM_TYPE, __VA_ARGS__)
#define DORVEX_PARAM_NAMES(...) DORVEX_PP_FOR_EACH(DORVEX_PARAM_NAME, __VA_ARGS__)

// The limit on a row's parameters, naming the row.
#define DORVEX_ROW_PARAMS_FIT(I, name, ...)                                                              \
    static_assert(DORVEX_PP_COUNT(__VA_ARGS__) <= 4,                                                     \
                  #I "::" #name ": a member row takes at most four parameters (DORVEX_PP_FOR_EACH)");

// The pure virtual declaration of a member.
#define DORVEX_DECLARE_MEMBER(I, name, kind, implementation, data, ...) \
    DORVEX_ROW_PARAMS_FIT(I, name, __VA_ARGS__)                          \
    virtual HRESULT name(DORVEX_PARAM_DECLS(__VA_ARGS__)) = 0;
// clang-format on
